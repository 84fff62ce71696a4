import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  startLoopbackServer,
  type LoopbackServer,
  type RouteAnswer,
} from '../support/loopbackServer'
import { loadApp, setOnline } from '../support/loadApp'
import { adminUser, memberUser } from '../support/fixtures'
import { tokenExpiringIn } from '../support/jwt'
import { installFakeHost, removeFakeHost } from '../shell/fakeHost'

let server: LoopbackServer
type App = Awaited<ReturnType<typeof loadApp>>
let app: App

const VALID_ACCESS = tokenExpiringIn(3600)

beforeEach(async () => {
  localStorage.clear()
  vi.spyOn(console, 'warn').mockImplementation(() => undefined)
  server = await startLoopbackServer()
  app = await loadApp(server.url)
})

afterEach(async () => {
  await server.close()
})

function answerRefreshWith(answer: RouteAnswer) {
  server.route('POST', '/api/auth/refresh', () => answer)
}

interface Situation {
  marker?: boolean
  cache?: boolean
  userPresent?: boolean
  offline?: boolean
  refresh?: RouteAnswer
  force?: boolean
}

async function arrange(situation: Situation) {
  if (situation.marker) await app.tokenStore.set('', 'rt-1')
  if (situation.cache) app.cache.writeOfflineUser(memberUser)
  if (situation.userPresent) app.auth.acceptRefreshedSession(adminUser)
  setOnline(!situation.offline)
  answerRefreshWith(situation.refresh ?? 'drop')
}

const UNCONFIRMED = '/login?reason=sign-out-unconfirmed'

const online = (user: unknown) => ({ status: 200, body: { accessToken: VALID_ACCESS, user } })

describe('rehydrate outcomes', () => {
  it.each<
    [
      string,
      Situation,
      { user: string | null; offline: boolean; marker: boolean; refreshes: number },
    ]
  >([
    [
      'no session marker',
      { cache: true, refresh: online(memberUser) },
      { user: null, offline: false, marker: false, refreshes: 0 },
    ],
    [
      'a user present, not forced',
      { marker: true, userPresent: true, refresh: online(memberUser) },
      { user: 'Boaz', offline: false, marker: true, refreshes: 0 },
    ],
    [
      'offline with a user present',
      { marker: true, userPresent: true, offline: true, force: true },
      { user: 'Boaz', offline: true, marker: true, refreshes: 0 },
    ],
    [
      'offline with a valid cache',
      { marker: true, cache: true, offline: true },
      { user: 'Ruth', offline: true, marker: true, refreshes: 0 },
    ],
    [
      'offline with nothing cached',
      { marker: true, offline: true },
      { user: null, offline: false, marker: true, refreshes: 0 },
    ],
    [
      'a renewal that succeeds',
      { marker: true, cache: true, refresh: online(adminUser) },
      { user: 'Boaz', offline: false, marker: true, refreshes: 1 },
    ],
    [
      'an unreachable service with a cache',
      { marker: true, cache: true, refresh: 'drop' },
      { user: 'Ruth', offline: true, marker: true, refreshes: 1 },
    ],
    [
      'an answer 503 with a cache',
      { marker: true, cache: true, refresh: { status: 503 } },
      { user: 'Ruth', offline: true, marker: true, refreshes: 1 },
    ],
    [
      'an answer 500 with a user present, forced',
      { marker: true, userPresent: true, force: true, refresh: { status: 500 } },
      { user: 'Boaz', offline: true, marker: true, refreshes: 1 },
    ],
    [
      'an answer 503 with nothing to restore',
      { marker: true, refresh: { status: 503 } },
      { user: null, offline: false, marker: false, refreshes: 1 },
    ],
    [
      'an unreachable service with nothing to restore',
      { marker: true, refresh: 'drop' },
      { user: null, offline: false, marker: false, refreshes: 1 },
    ],
    [
      'an answer 400 with a cache',
      { marker: true, cache: true, refresh: { status: 400, body: { title: 'Bad' } } },
      { user: null, offline: false, marker: false, refreshes: 1 },
    ],
    [
      'a renewal answer without a user',
      { marker: true, cache: true, refresh: online(undefined) },
      { user: null, offline: false, marker: false, refreshes: 1 },
    ],
  ])('%s', async (_case, situation, expected) => {
    await arrange(situation)
    await app.auth.rehydrate({ force: situation.force ?? false })
    expect(app.auth.user?.displayName ?? null).toBe(expected.user)
    expect(app.auth.isOfflineSession).toBe(expected.offline)
    expect(app.tokenStore.hasSession()).toBe(expected.marker)
    expect(server.requestsTo('POST', '/api/auth/refresh')).toHaveLength(expected.refreshes)
    if (expected.refreshes > 0 && !expected.marker) {
      expect(localStorage.getItem('kovalin:offline-user')).toBeNull()
    }
  })

  it('concurrent calls share one restore and one renewal', async () => {
    await arrange({ marker: true, refresh: online(memberUser) })
    const first = app.auth.rehydrate()
    const second = app.auth.rehydrate({ force: true })
    await Promise.all([first, second])
    expect(server.requestsTo('POST', '/api/auth/refresh')).toHaveLength(1)
    expect(app.auth.user).toEqual(memberUser)
    expect(app.auth.isAuthenticated).toBe(true)
  })

  it('an online acceptance rewrites the offline cache', async () => {
    await arrange({ marker: true, refresh: online(memberUser) })
    await app.auth.rehydrate()
    expect(app.cache.readOfflineUser()).toEqual(memberUser)
  })
})

describe('sign-in', () => {
  it.each([
    ['/bible', '/bible'],
    ['/plans/7?tab=days', '/plans/7?tab=days'],
    ['//evil.example/x', '/'],
    ['bible', '/'],
    [undefined, '/'],
  ])('login with redirect %j lands on %s', async (redirect, landing) => {
    server.route('POST', '/api/auth/login', () => ({
      status: 200,
      body: { accessToken: VALID_ACCESS, refreshToken: 'rt-1', user: memberUser },
    }))
    await app.session.login('ruth@example.org', 'pw', redirect)
    expect(app.router.currentRoute.value.fullPath).toBe(landing)
    expect(app.auth.user).toEqual(memberUser)
    expect(app.auth.isOfflineSession).toBe(false)
  })

  it('the store signs in and out without moving the route: the root session does', async () => {
    server.route('POST', '/api/auth/login', () => ({
      status: 200,
      body: { accessToken: VALID_ACCESS, refreshToken: 'rt-1', user: memberUser },
    }))
    server.route('POST', '/api/auth/logout', () => ({ status: 204 }))
    await app.router.push('/login')
    await app.auth.login('ruth@example.org', 'pw')
    expect(app.auth.user).toEqual(memberUser)
    expect(app.router.currentRoute.value.fullPath).toBe('/login')
    await app.router.push('/bible')
    expect(await app.auth.logout()).toBe(true)
    expect(app.router.currentRoute.value.fullPath).toBe('/bible')
  })

  it('register lands on the dashboard', async () => {
    server.route('POST', '/api/auth/register', () => ({
      status: 201,
      body: { accessToken: VALID_ACCESS, refreshToken: 'rt-1', user: memberUser },
    }))
    await app.session.register('ruth@example.org', 'pw', 'Ruth')
    expect(app.router.currentRoute.value.name).toBe('dashboard')
  })

  it.each<[string, RouteAnswer, string]>([
    [
      'the service description',
      { status: 401, body: { description: 'Wrong password', title: 'Unauthorized' } },
      'Wrong password',
    ],
    [
      'the client message when the body has no description',
      { status: 400, body: { title: 'Bad' } },
      'Request failed with status code 400',
    ],
    ['the client message when unreachable', 'drop', 'Network Error'],
  ])('a failed login keeps the user out and shows %s', async (_case, answer, text) => {
    server.route('POST', '/api/auth/login', () => answer)
    await expect(app.auth.login('ruth@example.org', 'bad')).rejects.toBeTruthy()
    expect(app.auth.error).toBe(text)
    expect(app.auth.user).toBeNull()
    expect(app.auth.isLoading).toBe(false)
  })

  it('a wrong password typed during an offline session shows the failure and renews nothing', async () => {
    await arrange({ marker: true, cache: true, refresh: online(adminUser) })
    app.auth.restoreOfflineUser()
    server.route('POST', '/api/auth/login', () => ({
      status: 401,
      body: { title: 'Unauthorized', description: 'Invalid email or password.' },
    }))
    await expect(app.auth.login('ruth@example.org', 'wrong')).rejects.toBeTruthy()
    expect(app.auth.error).toBe('Invalid email or password.')
    expect(server.requestsTo('POST', '/api/auth/refresh')).toHaveLength(0)
    expect(app.auth.user).toEqual(memberUser)
    expect(app.auth.isOfflineSession).toBe(true)
  })

  it.each<[string, string, RouteAnswer]>([
    ['confirmed', '/login', { status: 204 }],
    ['refused', UNCONFIRMED, { status: 401, body: { title: 'Unauthorized' } }],
    ['failing', UNCONFIRMED, { status: 500 }],
    ['unreachable', UNCONFIRMED, 'drop'],
  ])('a sign-out the service answered %s lands on %s', async (_case, landing, answer) => {
    server.route('POST', '/api/auth/logout', () => answer)
    await app.tokenStore.set(VALID_ACCESS, 'rt-1')
    app.auth.acceptRefreshedSession(memberUser)
    await app.session.logout()
    expect(app.router.currentRoute.value.fullPath).toBe(landing)
    expect(app.tokenStore.hasSession()).toBe(false)
  })

  it('logout resets every trace of the session and shows sign-in', async () => {
    server.route('POST', '/api/auth/logout', () => ({ status: 500 }))
    await app.tokenStore.set(VALID_ACCESS, 'rt-1')
    app.auth.acceptRefreshedSession(memberUser)
    await app.session.logout()
    expect(app.auth.user).toBeNull()
    expect(app.tokenStore.getAccess()).toBeNull()
    expect(app.tokenStore.hasSession()).toBe(false)
    expect(localStorage.getItem('kovalin:offline-user')).toBeNull()
    expect(app.router.currentRoute.value.name).toBe('login')
  })
})

describe('sign-out reset', () => {
  const userDataStores = [
    ['plans', async () => (await import('@/stores/plans.store')).usePlansStore(), 'plans'],
    ['notes', async () => (await import('@/stores/notes.store')).useNotesStore(), 'notes'],
    [
      'community',
      async () => (await import('@/stores/community.store')).useCommunityStore(),
      'everyonePosts',
    ],
  ] as const

  it.each(userDataStores)('empties the %s store once it was used', async (id, use, list) => {
    server.route('POST', '/api/auth/logout', () => ({ status: 204 }))
    app.auth.acceptRefreshedSession(memberUser)
    await use()
    const state = () => app.pinia.state.value[id] as Record<string, unknown>
    state()[list] = [{ id: 'held-by-the-previous-user' }]
    await app.auth.logout()
    expect(state()[list]).toEqual([])
  })

  it('creates none of them when they were never used', async () => {
    server.route('POST', '/api/auth/logout', () => ({ status: 204 }))
    app.auth.acceptRefreshedSession(memberUser)
    await app.auth.logout()
    const created = Object.keys(app.pinia.state.value)
    expect(userDataStores.filter(([id]) => created.includes(id))).toEqual([])
    expect(created).toContain('auth')
  })
})

describe('session expiry and profile changes', () => {
  it('online, an expired session signs out with the notice', async () => {
    await arrange({ marker: true, cache: true })
    app.auth.acceptRefreshedSession(memberUser)
    await app.session.expire()
    expect(app.auth.user).toBeNull()
    expect(app.router.currentRoute.value.fullPath).toBe('/login?reason=session-expired')
  })

  it('offline with a valid cache, an expired session keeps the cached user offline', async () => {
    await arrange({ marker: true, cache: true, offline: true })
    await app.session.expire()
    expect(app.auth.user).toEqual(memberUser)
    expect(app.auth.hasOfflineSession).toBe(true)
  })

  it('updateUser merges the change and rewrites the cache; without a user it does nothing', () => {
    app.auth.updateUser({ displayName: 'Nobody' })
    expect(localStorage.getItem('kovalin:offline-user')).toBeNull()
    app.auth.acceptRefreshedSession(memberUser)
    app.auth.updateUser({ displayName: 'Naomi' })
    expect(app.auth.user?.displayName).toBe('Naomi')
    expect(app.cache.readOfflineUser()?.displayName).toBe('Naomi')
  })

  it('restoreOfflineUser needs the session marker', async () => {
    app.cache.writeOfflineUser(memberUser)
    expect(app.auth.restoreOfflineUser()).toBe(false)
    await app.tokenStore.set('', 'rt-1')
    expect(app.auth.restoreOfflineUser()).toBe(true)
    expect(app.auth.isAuthenticated).toBe(true)
  })

  it('isAuthenticated follows the access token expiry when online', async () => {
    app.auth.acceptRefreshedSession(memberUser)
    expect(app.auth.isAuthenticated).toBe(false)
    await app.tokenStore.set(VALID_ACCESS, 'rt-1')
    expect(app.auth.hasValidAccessToken).toBe(true)
    expect(app.auth.isAuthenticated).toBe(true)
    expect(app.auth.isAdmin).toBe(false)
  })
})

describe('account changes', () => {
  const refusal = { status: 400, body: { title: 'Bad Request', description: 'Too long.' } }
  const titleOnly = { status: 400, body: { title: 'Bad Request' } }

  it('a rename keeps the name the service answered, in the store and the offline cache', async () => {
    server.route('PUT', '/api/users/me', () => ({
      status: 200,
      body: { ...memberUser, displayName: 'Naomi' },
    }))
    await app.tokenStore.set(VALID_ACCESS, 'rt-1')
    app.auth.acceptRefreshedSession(memberUser)
    await app.auth.updateProfile(' Naomi ')
    expect(app.auth.user?.displayName).toBe('Naomi')
    expect(app.cache.readOfflineUser()?.displayName).toBe('Naomi')
  })

  const PASSWORD_HINT = 'Could not update password. Please try again.'
  const rename = (app: App) => app.auth.updateProfile('Naomi')
  const passwordChange = (app: App) => app.auth.changePassword('old', 'new')

  it.each<[string, (app: App) => Promise<void>, string, RouteAnswer, string]>([
    ['rename', rename, 'PUT /api/users/me', refusal, 'Too long.'],
    ['rename', rename, 'PUT /api/users/me', titleOnly, 'Bad Request'],
    ['rename', rename, 'PUT /api/users/me', 'drop', 'Please try again.'],
    ['password change', passwordChange, 'POST /api/auth/change-password', refusal, 'Too long.'],
    ['password change', passwordChange, 'POST /api/auth/change-password', titleOnly, PASSWORD_HINT],
    ['password change', passwordChange, 'POST /api/auth/change-password', 'drop', PASSWORD_HINT],
  ])('a refused %s rejects with the text shown', async (_case, change, route, answer, text) => {
    const [method, path] = route.split(' ') as [string, string]
    server.route(method, path, () => answer)
    await app.tokenStore.set(VALID_ACCESS, 'rt-1')
    app.auth.acceptRefreshedSession(memberUser)
    await expect(change(app)).rejects.toThrow(text)
    expect(app.auth.user?.displayName).toBe(memberUser.displayName)
  })
})

describe('useAuth', () => {
  it('gives screens read-only state that follows the store', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    const { useAuth } = await import('@/composables/useAuth')
    const view = useAuth()
    expect(view.user.value).toBeNull()
    await app.tokenStore.set(VALID_ACCESS, 'rt-1')
    app.auth.acceptRefreshedSession(adminUser)
    expect(view.user.value?.displayName).toBe('Boaz')
    expect(view.isAdmin.value).toBe(true)
    expect(view.isAuthenticated.value).toBe(true)
    ;(view.user as { value: unknown }).value = null
    expect(app.auth.user).toEqual(adminUser)
  })
})

describe('a keyring that fails to read', () => {
  afterEach(removeFakeHost)

  async function withFailingKeyring(situation: Situation) {
    const host = installFakeHost((message) =>
      message.cmd === 'read_secret'
        ? { ok: false, error: 'Secret storage failed: the collection is locked' }
        : { ok: true, value: null },
    )
    app = await loadApp(server.url)
    localStorage.setItem('kovalin:session', '1')
    await arrange({ ...situation, refresh: online(adminUser) })
    return () => host.mock.calls.map(([message]) => message.cmd)
  }

  it.each<[string, Situation, string | null]>([
    ['keeps the cached user offline', { cache: true }, 'Ruth'],
    ['keeps the signed-in user offline', { userPresent: true }, 'Boaz'],
    ['keeps the session for a later try when nothing is cached', {}, null],
  ])('a restore %s, never deleting the stored token', async (_case, situation, expected) => {
    const commandsSent = await withFailingKeyring(situation)
    await app.auth.rehydrate({ force: true })
    expect(app.auth.user?.displayName ?? null).toBe(expected)
    expect(app.auth.isOfflineSession).toBe(expected !== null)
    expect(app.tokenStore.hasSession()).toBe(true)
    expect(commandsSent()).not.toContain('delete_secret')
    expect(server.requestsTo('POST', '/api/auth/refresh')).toHaveLength(0)
  })
})
