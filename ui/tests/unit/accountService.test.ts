import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { startAccountService, type AccountService } from '../e2e/accountService'
import { forwardTo, startLoopbackServer, type LoopbackServer } from './support/loopbackServer'
import { loadApp } from './support/loadApp'
import { installFakeHost, removeFakeHost } from './shell/fakeHost'

// The service client, token session and auth store against the real local account
// service. The secret store of the desktop host is simulated (as the keyring would keep
// it) so that a window restart can be shown: local storage and the secret survive,
// everything in memory does not.

let service: AccountService
let secrets: Map<string, string>
let accountCount = 0
let proxy: LoopbackServer | null = null

const PASSWORD = 'Psalm-23-Shepherd'

/** A call straight to the service, as another device would make it. */
function postToService(path: string, body: unknown): Promise<Response> {
  return fetch(`${service.baseUrl}${path}`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(body),
  })
}

beforeAll(async () => {
  service = await startAccountService()
}, 30000)

afterAll(async () => {
  removeFakeHost()
  await service?.close()
})

afterEach(async () => {
  await proxy?.close()
  proxy = null
})

beforeEach(() => {
  localStorage.clear()
  secrets = new Map()
  installFakeHost((message) => {
    const { cmd, args } = message as { cmd: string; args: { key: string; value?: string } }
    if (cmd === 'read_secret') return { ok: true, value: secrets.get(args.key) ?? null }
    if (cmd === 'write_secret') secrets.set(args.key, args.value ?? '')
    if (cmd === 'delete_secret') secrets.delete(args.key)
    return { ok: true, value: null }
  })
})

/** A new window of the app: fresh modules and stores, same storage and secret store. */
const startWindow = () => loadApp(service.baseUrl)

async function registerNewAccount(app: Awaited<ReturnType<typeof startWindow>>) {
  accountCount += 1
  const email = `member${accountCount}-${Date.now()}@example.org`
  await app.session.register(email, PASSWORD, 'Ruth')
  return email
}

// Password hashing is deliberately slow; give each step room on a busy machine.
describe('against the local account service', { timeout: 30000 }, () => {
  it('registers, holds the tokens in the secret store and reaches protected calls', async () => {
    const app = await startWindow()
    await registerNewAccount(app)
    expect(app.auth.user).toMatchObject({ displayName: 'Ruth', role: 'Member' })
    expect(app.router.currentRoute.value.name).toBe('dashboard')
    expect(secrets.get('kovalin:rt')).toBeTruthy()
    expect(localStorage.getItem('kovalin:rt')).toBeNull()

    const { usersService } = await import('@/services/users.service')
    await expect(usersService.updateProfile('Naomi')).resolves.toMatchObject({
      displayName: 'Naomi',
    })
  })

  it('renews a rejected access token once for three concurrent calls', async () => {
    const app = await startWindow()
    await registerNewAccount(app)
    const refreshBefore = secrets.get('kovalin:rt')
    // A token the service no longer accepts; each call gets a 401.
    await app.tokenStore.set('not.a.valid-token', null)
    const { apiClient } = await import('@/services/apiClient')
    // The service rotates refresh tokens and revokes the family on reuse, so a second
    // renewal with the same token would fail every call.
    const answers = await Promise.all(
      [1, 2, 3].map(() => apiClient.get<{ displayName: string }>('/api/users/me')),
    )
    expect(answers.map((user) => user.displayName)).toEqual(['Ruth', 'Ruth', 'Ruth'])
    expect(secrets.get('kovalin:rt')).not.toBe(refreshBefore)
    expect(app.auth.hasValidAccessToken).toBe(true)
  })

  it('the start-up restore and three rejected calls renew once and keep the session', async () => {
    const first = await startWindow()
    await registerNewAccount(first)
    // A proxy in front of the real service holds the renewal until all three calls have been
    // refused, so they meet the restore's renewal in flight.
    proxy = await startLoopbackServer(forwardTo(service.baseUrl))
    let releaseRenewal = () => {}
    const renewalGate = new Promise<void>((resolve) => (releaseRenewal = resolve))
    proxy.route('POST', '/api/auth/refresh', async (request) => {
      await renewalGate
      return forwardTo(service.baseUrl)(request)
    })

    const second = await loadApp(proxy.url)
    const { apiClient } = await import('@/services/apiClient')
    const landing = second.router.push('/settings')
    const calls = [1, 2, 3].map(() => apiClient.get<{ displayName: string }>('/api/users/me'))
    await vi.waitFor(() =>
      expect(proxy?.requestsTo('GET', '/api/users/me').map((r) => r.status)).toEqual([
        401, 401, 401,
      ]),
    )
    releaseRenewal()

    await landing
    const answers = await Promise.all(calls)
    expect(answers.map((user) => user.displayName)).toEqual(['Ruth', 'Ruth', 'Ruth'])
    expect(proxy.requestsTo('POST', '/api/auth/refresh')).toHaveLength(1)
    expect(second.router.currentRoute.value.fullPath).toBe('/settings')
    expect(second.auth.user?.displayName).toBe('Ruth')
    expect(second.auth.isOfflineSession).toBe(false)
    // The token family is intact: the rotated refresh token still renews.
    await second.auth.rehydrate({ force: true })
    expect(second.auth.user?.displayName).toBe('Ruth')
    expect(second.tokenStore.hasSession()).toBe(true)
  })

  it('signs out every device even when the service has stopped accepting the access token', async () => {
    const app = await startWindow()
    const email = await registerNewAccount(app)
    const signIn = await postToService('/api/auth/login', { email, password: PASSWORD })
    const otherDevice = (await signIn.json()) as { refreshToken: string }
    await app.tokenStore.set('not.a.valid-token', null)

    await app.session.logout()

    expect(app.router.currentRoute.value.fullPath).toBe('/login')
    const renewal = await postToService('/api/auth/refresh', {
      refreshToken: otherDevice.refreshToken,
    })
    expect(renewal.status).toBe(401)
  })

  it('keeps the session across a restart and ends it everywhere on sign-out', async () => {
    const first = await startWindow()
    await registerNewAccount(first)

    const second = await startWindow()
    expect(second.tokenStore.getAccess()).toBeNull()
    await second.router.push('/settings')
    expect(second.router.currentRoute.value.fullPath).toBe('/settings')
    expect(second.auth.user?.displayName).toBe('Ruth')
    expect(second.auth.isOfflineSession).toBe(false)

    const staleRefreshToken = secrets.get('kovalin:rt')
    await second.session.logout()
    expect(second.router.currentRoute.value.name).toBe('login')
    expect(secrets.has('kovalin:rt')).toBe(false)

    // The refresh token of the ended session is refused by the service: no way back in.
    secrets.set('kovalin:rt', staleRefreshToken ?? '')
    localStorage.setItem('kovalin:session', '1')
    const third = await startWindow()
    await third.auth.rehydrate()
    expect(third.auth.user).toBeNull()
    expect(third.tokenStore.hasSession()).toBe(false)
  })

  it('shows the service description when sign-in fails', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    const app = await startWindow()
    const email = await registerNewAccount(app)
    await app.auth.logout()
    await expect(app.auth.login(email, 'Wrong-password-1')).rejects.toBeTruthy()
    expect(app.auth.error).toMatch(/\S/)
    expect(app.auth.error).not.toBe('Request failed with status code 401')
    expect(app.auth.user).toBeNull()
  })

  it('a wrong password typed while a session is held shows the refusal and renews nothing', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    const app = await startWindow()
    const email = await registerNewAccount(app)
    const heldRefreshToken = secrets.get('kovalin:rt')

    await expect(app.auth.login(email, 'Wrong-password-1')).rejects.toBeTruthy()

    expect(app.auth.error).toBe('Invalid email or password.')
    expect(secrets.get('kovalin:rt')).toBe(heldRefreshToken)
  })
})
