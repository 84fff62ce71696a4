import { afterAll, beforeAll, expect } from 'vitest'
import {
  createCollaborationHub,
  HUB_PATH,
  type CollaborationHub,
  type HubEvent,
  type HubEventName,
} from '@/services/collaborationHub'
import {
  newAccount,
  startAccountService,
  type AccountService,
  type TestAccount,
} from '../e2e/accountService'

/** A signed-in account; the hub clients made for it read `token` at each connection attempt. */
export interface HubSession {
  account: TestAccount
  token: string
  refreshToken: string
  userId: string
}

export interface PlanOnHub {
  readonly service: AccountService
  /** A published plan the owner created and the member joined. */
  readonly planId: string
  readonly owner: HubSession
  readonly member: HubSession
  call<T>(method: string, path: string, token: string | null, body?: unknown): Promise<T>
  signIn(account: TestAccount): Promise<HubSession>
  /** Another published plan the owner created and the member (signed in as given) joined. */
  sharedPlan(member: HubSession): Promise<string>
  /** A hub client of the service, closed after the file's last test. */
  hubFor(session: { token: string }): CollaborationHub
}

interface SignInAnswer {
  accessToken: string
  refreshToken: string
  user: { id: string }
}

/**
 * Hub tests against the real account service: one service per test file (started with `env`),
 * two signed-in accounts and a published plan both belong to.
 */
export function usePlanOnHub(env: Record<string, string> = {}): PlanOnHub {
  const clients: CollaborationHub[] = []
  const ready: {
    service?: AccountService
    planId?: string
    owner?: HubSession
    member?: HubSession
  } = {}

  function required<T>(value: T | undefined, what: string): T {
    if (value === undefined) throw new Error(`${what} is not set up before the file's tests`)
    return value
  }

  const running = () => required(ready.service, 'The account service')

  async function call<T>(method: string, path: string, token: string | null, body?: unknown) {
    const response = await fetch(`${running().baseUrl}${path}`, {
      method,
      headers: {
        'content-type': 'application/json',
        ...(token ? { authorization: `Bearer ${token}` } : {}),
      },
      body: body === undefined ? undefined : JSON.stringify(body),
    })
    if (!response.ok) {
      throw new Error(`${method} ${path}: ${response.status} ${await response.text()}`)
    }
    const text = await response.text()
    return (text ? JSON.parse(text) : undefined) as T
  }

  async function signIn(account: TestAccount): Promise<HubSession> {
    const answer = await call<SignInAnswer>('POST', '/api/auth/login', null, {
      email: account.email,
      password: account.password,
    })
    return {
      account,
      token: answer.accessToken,
      refreshToken: answer.refreshToken,
      userId: answer.user.id,
    }
  }

  async function createJoinedPlan(owner: HubSession, member: HubSession): Promise<string> {
    const plan = await call<{ id: string }>('POST', '/api/plans', owner.token, {
      title: 'Acts together',
      description: null,
      isPublic: true,
    })
    await call('POST', `/api/plans/${plan.id}/days`, owner.token, {
      dayNumber: 1,
      title: 'Pentecost',
      verseRefs: ['ACT.2.1'],
    })
    await call('POST', `/api/plans/${plan.id}/publish`, owner.token)
    await call('POST', `/api/plans/${plan.id}/join`, member.token)
    return plan.id
  }

  beforeAll(async () => {
    const service = await startAccountService(env)
    ready.service = service
    const accounts = [newAccount('Paul Owner'), newAccount('Silas Member')]
    await Promise.all(accounts.map((account) => service.register(account)))
    const [owner, member] = await Promise.all(accounts.map(signIn))
    ready.owner = owner
    ready.member = member
    ready.planId = await createJoinedPlan(
      required(owner, 'The owner'),
      required(member, 'The member'),
    )
  }, 60_000)

  afterAll(async () => {
    await Promise.all(clients.map((hub) => hub.disconnect()))
    await ready.service?.close()
  })

  return {
    get service() {
      return running()
    },
    get planId() {
      return required(ready.planId, 'The plan')
    },
    get owner() {
      return required(ready.owner, 'The owner')
    },
    get member() {
      return required(ready.member, 'The member')
    },
    call,
    signIn,
    sharedPlan: (member) => createJoinedPlan(required(ready.owner, 'The owner'), member),
    hubFor(session) {
      const hub = createCollaborationHub({
        url: `${running().baseUrl}${HUB_PATH}`,
        accessToken: () => Promise.resolve(session.token),
      })
      clients.push(hub)
      return hub
    },
  }
}

/** The next event of that kind the client hands its handlers. */
export function nextEvent(hub: CollaborationHub, type: HubEventName): Promise<HubEvent> {
  return new Promise((resolve) => {
    const stop = hub.on((event) => {
      if (event.type !== type) return
      stop()
      resolve(event)
    })
  })
}

/** The next event of that kind for that plan the client hands its handlers. */
export function nextEventFor(
  hub: CollaborationHub,
  type: HubEventName,
  planId: string,
): Promise<HubEvent> {
  return new Promise((resolve) => {
    const stop = hub.on((event) => {
      if (event.type !== type || event.planId !== planId) return
      stop()
      resolve(event)
    })
  })
}

/** Every event of that kind the client receives from now on, in order. */
export function recordEvents(hub: CollaborationHub, type: HubEventName): HubEvent[] {
  const seen: HubEvent[] = []
  hub.on((event) => {
    if (event.type === type) seen.push(event)
  })
  return seen
}

/**
 * Reconnects run on the real retry schedule (0, 2, 5, 10 and 30 s): a restart usually lands in
 * the first gaps, and the bound covers the longest one.
 */
export const eventuallyOnHub = <T>(read: () => T | Promise<T>) =>
  expect.poll(read, { timeout: 35_000 })

/** For tests that wait through a restart and the reconnect schedule. */
export const HUB_TEST_TIMEOUT_MS = 90_000
