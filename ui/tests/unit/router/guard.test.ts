import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startLoopbackServer, type LoopbackServer } from '../support/loopbackServer'
import { loadApp, setOnline } from '../support/loadApp'
import { adminUser, memberUser } from '../support/fixtures'
import { tokenExpiringIn } from '../support/jwt'

let server: LoopbackServer
let app: Awaited<ReturnType<typeof loadApp>>

beforeEach(async () => {
  localStorage.clear()
  vi.spyOn(console, 'warn').mockImplementation(() => undefined)
  server = await startLoopbackServer()
  app = await loadApp(server.url)
})

afterEach(async () => {
  await server.close()
})

async function landingOf(path: string): Promise<string> {
  await app.router.push(path)
  return app.router.currentRoute.value.fullPath
}

async function signIn(user = memberUser) {
  await app.tokenStore.set(tokenExpiringIn(3600), 'rt-1')
  app.auth.acceptRefreshedSession(user)
}

/** Network down after an earlier sign-in on this machine. */
async function offlineSession() {
  await app.tokenStore.set('', 'rt-1')
  app.cache.writeOfflineUser(memberUser)
  setOnline(false)
}

describe('navigation guard', () => {
  it.each([
    ['/bible', '/bible'],
    ['/notes', '/notes'],
    ['/presenter', '/presenter'],
    ['/', '/login?redirect=/'],
    ['/settings', '/login?redirect=/settings'],
    ['/plans', '/login?redirect=/plans'],
  ])('an offline session opening %s lands on %s', async (path, landing) => {
    await offlineSession()
    expect(await landingOf(path)).toBe(landing)
    expect(app.auth.hasOfflineSession).toBe(true)
    expect(server.requests).toHaveLength(0)
  })

  it.each([
    [memberUser, '/admin', '/'],
    [adminUser, '/admin', '/admin'],
    [memberUser, '/login', '/'],
    [memberUser, '/register', '/'],
    [memberUser, '/settings', '/settings'],
  ])('a signed-in %s opening %s lands on %s', async (user, path, landing) => {
    await signIn(user)
    expect(await landingOf(path)).toBe(landing)
  })

  it.each([
    ['/', '/login?redirect=/'],
    ['/admin', '/login?redirect=/admin'],
    ['/plans/42?tab=days', '/login?redirect=/plans/42?tab=days'],
    ['/login', '/login'],
    ['/download/desktop', '/download/desktop'],
    ['/presenter-display', '/presenter-display'],
    ['/stage-display', '/stage-display'],
    ['/no/such/page', '/no/such/page'],
  ])('a visitor without a session opening %s lands on %s', async (path, landing) => {
    expect(await landingOf(path)).toBe(landing)
  })

  it('restores the session from the refresh token before a protected screen', async () => {
    await app.tokenStore.set('', 'rt-1')
    server.route('POST', '/api/auth/refresh', () => ({
      status: 200,
      body: { accessToken: tokenExpiringIn(3600), user: memberUser },
    }))
    expect(await landingOf('/settings')).toBe('/settings')
    expect(server.requestsTo('POST', '/api/auth/refresh')).toHaveLength(1)
  })

  it('a restore answered 503 with a cached user keeps the Bible open offline', async () => {
    await app.tokenStore.set('', 'rt-1')
    app.cache.writeOfflineUser(memberUser)
    server.route('POST', '/api/auth/refresh', () => ({ status: 503 }))
    expect(await landingOf('/bible')).toBe('/bible')
    expect(await landingOf('/')).toBe('/login?redirect=/')
  })

  it('isolated routes never restore a session', async () => {
    await app.tokenStore.set('', 'rt-1')
    expect(await landingOf('/presenter-display')).toBe('/presenter-display')
    expect(await landingOf('/stage-display')).toBe('/stage-display')
    expect(await landingOf('/download/desktop')).toBe('/download/desktop')
    expect(server.requests).toHaveLength(0)
  })
})

describe('route table', () => {
  it('hands the plan id to the plan screen', async () => {
    await signIn()
    await app.router.push('/plans/9f1c-abc')
    const route = app.router.currentRoute.value
    expect(route.name).toBe('plan-detail')
    expect(route.params.id).toBe('9f1c-abc')
  })

  it('shows the not-found page for an unknown path', async () => {
    await app.router.push('/nowhere/at/all')
    expect(app.router.currentRoute.value.name).toBe('not-found')
  })

  it('children inherit the shell route flags', async () => {
    await signIn()
    await app.router.push('/bible')
    const route = app.router.currentRoute.value
    expect(route.matched.map((r) => r.meta.requiresAuth === true)).toEqual([true, false])
    expect(route.meta.requiresAuth).toBe(true)
    expect(route.meta.offlineReady).toBe(true)
  })
})
