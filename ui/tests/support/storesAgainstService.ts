import { afterAll, afterEach, beforeAll, beforeEach, vi } from 'vitest'
import { startAccountService, type AccountService } from '../e2e/accountService'
import { forwardTo, startLoopbackServer, type LoopbackServer } from '../unit/support/loopbackServer'

/** A request the proxy keeps from the service until the test lets it through. */
export interface HeldRequest {
  /** Settles once the request has reached the proxy. */
  readonly arrived: Promise<void>
  /** Passes the request on; the client then gets the service's real answer. */
  release(): void
}

export interface StoresAgainstService {
  /** The real account service of the test file. */
  readonly service: AccountService
  /** The recording proxy of the current test, made by its last `signedInStore`. */
  readonly proxy: LoopbackServer
  /** Registers a fresh account straight through the service; answers its access token. */
  register(displayName: string): Promise<string>
  /**
   * Loads the app's modules afresh, pointed at a new recording proxy in front of the service and
   * signed in as a fresh account, then answers the store `load` makes with them.
   */
  signedInStore<Store>(load: () => Promise<Store>): Promise<Store>
  /** Holds the next requests to that route at the current proxy until released. */
  hold(method: string, path: string): HeldRequest
  /** Answers the next request to that route at the current proxy with a 500 carrying `body`. */
  refuseOnce(method: string, path: string, body?: unknown): void
}

/**
 * Store tests against the real account service: one service per test file, and per test a fresh
 * Pinia and a recording proxy that can refuse a request, as a failing service would.
 * `emailPrefix` keeps each file's accounts apart.
 */
export function useStoresAgainstService(emailPrefix: string): StoresAgainstService {
  let service: AccountService | undefined
  let proxy: LoopbackServer | undefined
  let accountCount = 0

  beforeAll(async () => {
    service = await startAccountService()
  }, 30000)

  afterAll(async () => {
    await service?.close()
  })

  beforeEach(() => localStorage.clear())

  afterEach(async () => {
    vi.restoreAllMocks()
    await proxy?.close()
    proxy = undefined
  })

  const running = () => {
    if (!service) throw new Error('The account service has not started')
    return service
  }

  function register(displayName: string): Promise<string> {
    accountCount += 1
    return running().register({
      email: `${emailPrefix}.${process.pid}.${accountCount}@example.org`,
      password: 'Psalm-23-Shepherd',
      displayName,
    })
  }

  async function signedInStore<Store>(load: () => Promise<Store>): Promise<Store> {
    const accessToken = await register('Lydia')
    proxy = await startLoopbackServer(forwardTo(running().baseUrl))
    vi.stubEnv('VITE_API_BASE_URL', proxy.url)
    vi.resetModules()
    const { createPinia, setActivePinia } = await import('pinia')
    setActivePinia(createPinia())
    const { tokenStore } = await import('@/services/tokenStore')
    await tokenStore.set(accessToken)
    return load()
  }

  const current = () => {
    if (!proxy) throw new Error('No store was signed in for this test')
    return proxy
  }

  function hold(method: string, path: string): HeldRequest {
    const forward = forwardTo(running().baseUrl)
    let arrive = () => {}
    let release = () => {}
    const arrived = new Promise<void>((resolve) => (arrive = resolve))
    const released = new Promise<void>((resolve) => (release = resolve))
    current().route(method, path, async (request) => {
      arrive()
      await released
      return forward(request)
    })
    return { arrived, release }
  }

  function refuseOnce(
    method: string,
    path: string,
    body: unknown = { title: 'Internal Server Error' },
  ) {
    const forward = forwardTo(running().baseUrl)
    let refused = false
    current().route(method, path, (request) => {
      if (refused) return forward(request)
      refused = true
      return { status: 500, body }
    })
  }

  return {
    get service() {
      return running()
    },
    get proxy() {
      return current()
    },
    register,
    signedInStore,
    hold,
    refuseOnce,
  }
}
