import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  startLoopbackServer,
  type LoopbackServer,
  type RouteAnswer,
} from '../support/loopbackServer'
import { loadServices, recordWindowEvents } from '../support/loadServices'
import { memberUser } from '../support/fixtures'
import { tokenExpiringIn } from '../support/jwt'
import { installFakeHost, removeFakeHost } from '../shell/fakeHost'

let server: LoopbackServer
let services: Awaited<ReturnType<typeof loadServices>>
let events: ReturnType<typeof recordWindowEvents>

const OLD_ACCESS = tokenExpiringIn(-10)
const NEW_ACCESS = tokenExpiringIn(3600)

beforeEach(async () => {
  localStorage.clear()
  vi.spyOn(console, 'warn').mockImplementation(() => undefined)
  server = await startLoopbackServer()
  services = await loadServices(server.url)
  events = recordWindowEvents('auth:session-refreshed', 'auth:session-expired')
})

afterEach(async () => {
  events.stop()
  await server.close()
})

/** A protected route that accepts only the new access token. */
function protectedRoute(path: string) {
  server.route('GET', path, ({ headers }) =>
    headers.authorization === `Bearer ${NEW_ACCESS}`
      ? { status: 200, body: { path } }
      : { status: 401, body: { title: 'Unauthorized' } },
  )
}

async function signedIn() {
  await services.tokenStore.set(OLD_ACCESS, 'rt-1')
}

/** The service answers a renewal with `answer` only once the test calls the returned release. */
function holdRenewal(answer: RouteAnswer): () => void {
  let release = () => {}
  const gate = new Promise<void>((resolve) => (release = resolve))
  server.route('POST', '/api/auth/refresh', async () => {
    await gate
    return answer
  })
  return release
}

describe('requests', () => {
  it('sends JSON with the bearer token and answers the body', async () => {
    await services.tokenStore.set('abc.def.ghi', 'rt-1')
    server.route('POST', '/api/echo', ({ body }) => ({ status: 201, body: { got: body } }))
    await expect(services.apiClient.post('/api/echo', { a: 1 })).resolves.toEqual({
      got: { a: 1 },
    })
    const [sent] = server.requestsTo('POST', '/api/echo')
    expect(sent?.headers.authorization).toBe('Bearer abc.def.ghi')
    expect(sent?.headers['content-type']).toMatch(/^application\/json/)
  })

  it('sends no Authorization header without an access token and passes query values', async () => {
    server.route('GET', '/api/plans', () => ({ status: 200, body: [] }))
    await services.apiClient.get('/api/plans', { page: 2, q: 'a b' })
    const [sent] = server.requestsTo('GET', '/api/plans')
    expect(sent?.headers.authorization).toBeUndefined()
    expect(sent?.path).toBe('/api/plans?page=2&q=a+b')
  })

  it('passes a non-401 failure on with its response', async () => {
    server.route('DELETE', '/api/notes/1', () => ({ status: 403, body: { title: 'Forbidden' } }))
    const failure = await services.apiClient.delete('/api/notes/1').catch((e: unknown) => e)
    expect(failure).toMatchObject({ response: { status: 403, data: { title: 'Forbidden' } } })
    expect(server.requestsTo('POST', '/api/auth/refresh')).toHaveLength(0)
  })
})

describe('renewal on 401', () => {
  it('renews once for three concurrent 401s and re-sends each request once', async () => {
    await signedIn()
    const paths = ['/api/a', '/api/b', '/api/c']
    paths.forEach(protectedRoute)
    const releaseRefresh = holdRenewal({
      status: 200,
      body: { accessToken: NEW_ACCESS, refreshToken: 'rt-2' },
    })

    const calls = paths.map((path) => services.apiClient.get(path))
    await vi.waitFor(() => expect(server.requestsTo('POST', '/api/auth/refresh')).toHaveLength(1))
    await vi.waitFor(() =>
      expect(server.requests.filter((r) => r.method === 'GET')).toHaveLength(3),
    )
    releaseRefresh()

    await expect(Promise.all(calls)).resolves.toEqual(paths.map((path) => ({ path })))
    const refreshes = server.requestsTo('POST', '/api/auth/refresh')
    expect(refreshes).toHaveLength(1)
    expect(refreshes[0]?.body).toEqual({ refreshToken: 'rt-1' })
    expect(refreshes[0]?.headers.authorization).toBeUndefined()
    for (const path of paths) {
      const sent = server.requestsTo('GET', path).map((r) => r.headers.authorization)
      expect(sent).toEqual([`Bearer ${OLD_ACCESS}`, `Bearer ${NEW_ACCESS}`])
    }
    expect(services.tokenStore.getAccess()).toBe(NEW_ACCESS)
    await expect(services.tokenStore.getRefresh()).resolves.toBe('rt-2')
  })

  it('keeps the stored refresh token and raises no event when the answer has neither', async () => {
    await signedIn()
    protectedRoute('/api/me')
    server.route('POST', '/api/auth/refresh', () => ({
      status: 200,
      body: { accessToken: NEW_ACCESS },
    }))
    await services.apiClient.get('/api/me')
    await expect(services.tokenStore.getRefresh()).resolves.toBe('rt-1')
    expect(events.seen).toEqual([])
  })

  it('raises auth:session-refreshed with the user the renewal carried', async () => {
    await signedIn()
    protectedRoute('/api/me')
    server.route('POST', '/api/auth/refresh', () => ({
      status: 200,
      body: { accessToken: NEW_ACCESS, refreshToken: 'rt-2', user: memberUser },
    }))
    await services.apiClient.get('/api/me')
    expect(events.seen).toEqual([{ type: 'auth:session-refreshed', detail: { user: memberUser } }])
  })

  it('on a 401 without a session marker forgets the access token and does not renew', async () => {
    await signedIn()
    localStorage.removeItem('kovalin:session')
    protectedRoute('/api/me')
    await expect(services.apiClient.get('/api/me')).rejects.toMatchObject({
      response: { status: 401 },
    })
    expect(services.tokenStore.getAccess()).toBeNull()
    expect(server.requestsTo('POST', '/api/auth/refresh')).toHaveLength(0)
  })

  it('does not renew a re-sent request twice', async () => {
    await signedIn()
    server.route('GET', '/api/me', () => ({ status: 401, body: {} }))
    server.route('POST', '/api/auth/refresh', () => ({
      status: 200,
      body: { accessToken: NEW_ACCESS },
    }))
    await expect(services.apiClient.get('/api/me')).rejects.toMatchObject({
      response: { status: 401 },
    })
    expect(server.requestsTo('GET', '/api/me')).toHaveLength(2)
    expect(server.requestsTo('POST', '/api/auth/refresh')).toHaveLength(1)
  })

  it.each([400, 401, 500])(
    'a renewal answered %i ends the session and fails every waiting caller',
    async (status) => {
      await signedIn()
      protectedRoute('/api/a')
      protectedRoute('/api/b')
      server.route('POST', '/api/auth/refresh', () => ({ status, body: { title: 'No' } }))
      const failures = (await Promise.all(
        ['/api/a', '/api/b'].map((path) => services.apiClient.get(path).catch((e: unknown) => e)),
      )) as { response?: { status: number } }[]
      // The caller that started the renewal gets its own 401, the waiting one the renewal's error.
      const statuses = failures.map((f) => f.response?.status).sort()
      expect(statuses).toEqual([401, status].sort())
      expect(server.requestsTo('POST', '/api/auth/refresh')).toHaveLength(1)
      expect(services.tokenStore.hasSession()).toBe(false)
      expect(services.tokenStore.getAccess()).toBeNull()
      await expect(services.tokenStore.getRefresh()).resolves.toBeNull()
      expect(events.seen).toEqual([{ type: 'auth:session-expired', detail: null }])
    },
  )

  it('a renewal that gets no answer keeps the session, raises nothing and frees the slot', async () => {
    await signedIn()
    protectedRoute('/api/me')
    server.route('POST', '/api/auth/refresh', () => 'drop')
    await expect(services.apiClient.get('/api/me')).rejects.toMatchObject({
      response: { status: 401 },
    })
    expect(services.tokenStore.hasSession()).toBe(true)
    await expect(services.tokenStore.getRefresh()).resolves.toBe('rt-1')
    expect(events.seen).toEqual([])

    server.route('POST', '/api/auth/refresh', () => ({
      status: 200,
      body: { accessToken: NEW_ACCESS },
    }))
    await expect(services.apiClient.get('/api/me')).resolves.toEqual({ path: '/api/me' })
    expect(server.requestsTo('POST', '/api/auth/refresh')).toHaveLength(2)
  })
})

describe('one renewal for the whole window', () => {
  it('the session restore and three 401s share one renewal', async () => {
    await signedIn()
    const paths = ['/api/a', '/api/b', '/api/c']
    paths.forEach(protectedRoute)
    const releaseRefresh = holdRenewal({
      status: 200,
      body: { accessToken: NEW_ACCESS, refreshToken: 'rt-2', user: memberUser },
    })

    const restore = services.authService.refresh()
    const calls = paths.map((path) => services.apiClient.get(path))
    await vi.waitFor(() =>
      expect(server.requests.filter((r) => r.method === 'GET')).toHaveLength(3),
    )
    releaseRefresh()

    await expect(restore).resolves.toMatchObject({ accessToken: NEW_ACCESS, user: memberUser })
    await expect(Promise.all(calls)).resolves.toEqual(paths.map((path) => ({ path })))
    expect(server.requestsTo('POST', '/api/auth/refresh')).toHaveLength(1)
    await expect(services.tokenStore.getRefresh()).resolves.toBe('rt-2')
  })

  it('requests that fail while a restore renews get the renewal failure, and the session stays for the restore to judge', async () => {
    await signedIn()
    protectedRoute('/api/a')
    const releaseRefresh = holdRenewal({ status: 503, body: { title: 'Down for maintenance' } })

    const restore = services.authService.refresh().catch((e: unknown) => e)
    const call = services.apiClient.get('/api/a').catch((e: unknown) => e)
    await vi.waitFor(() => expect(server.requestsTo('GET', '/api/a')).toHaveLength(1))
    releaseRefresh()

    expect(await restore).toMatchObject({ response: { status: 503 } })
    expect(await call).toMatchObject({ response: { status: 503 } })
    expect(server.requestsTo('POST', '/api/auth/refresh')).toHaveLength(1)
    expect(services.tokenStore.hasSession()).toBe(true)
    expect(events.seen).toEqual([])
  })
})

describe('a keyring that fails to read', () => {
  afterEach(removeFakeHost)

  it('a 401 keeps the session and the stored token, sends no renewal and raises nothing', async () => {
    localStorage.setItem('kovalin:session', '1')
    const host = installFakeHost((message) =>
      message.cmd === 'read_secret'
        ? { ok: false, error: 'Secret storage failed: the collection is locked' }
        : { ok: true, value: null },
    )
    services = await loadServices(server.url)
    protectedRoute('/api/me')

    await expect(services.apiClient.get('/api/me')).rejects.toMatchObject({
      response: { status: 401 },
    })
    expect(server.requestsTo('POST', '/api/auth/refresh')).toHaveLength(0)
    expect(services.tokenStore.hasSession()).toBe(true)
    const commands = host.mock.calls.map(([message]) => message.cmd)
    expect(commands).not.toContain('delete_secret')
    expect(events.seen).toEqual([])
  })
})

describe('credential calls', () => {
  it.each(['/api/auth/login', '/api/auth/register', '/api/auth/refresh'])(
    'a 401 from %s reaches the caller as it is and leaves the session alone',
    async (path) => {
      await signedIn()
      server.route('POST', path, () => ({
        status: 401,
        body: { title: 'Unauthorized', description: 'Invalid email or password.' },
      }))
      if (path !== '/api/auth/refresh') {
        server.route('POST', '/api/auth/refresh', () => ({
          status: 200,
          body: { accessToken: NEW_ACCESS, refreshToken: 'rt-2', user: memberUser },
        }))
      }
      await expect(services.apiClient.post(path, {})).rejects.toMatchObject({
        response: { status: 401, data: { description: 'Invalid email or password.' } },
      })
      expect(server.requestsTo('POST', path)).toHaveLength(1)
      expect(server.requests).toHaveLength(1)
      expect(services.tokenStore.hasSession()).toBe(true)
      await expect(services.tokenStore.getRefresh()).resolves.toBe('rt-1')
      expect(events.seen).toEqual([])
    },
  )
})

describe('authService', () => {
  it('refresh without a session marker fails at once and sends nothing', async () => {
    await expect(services.authService.refresh()).rejects.toThrow('No active session available')
    expect(server.requests).toHaveLength(0)
  })

  it.each([
    ['login', '/api/auth/login'],
    ['register', '/api/auth/register'],
  ])('%s holds the answered tokens', async (operation, path) => {
    server.route('POST', path, () => ({
      status: 200,
      body: { accessToken: NEW_ACCESS, refreshToken: 'rt-9', user: memberUser },
    }))
    const answer =
      operation === 'login'
        ? services.authService.login('ruth@example.org', 'pw')
        : services.authService.register('ruth@example.org', 'pw', 'Ruth')
    await expect(answer).resolves.toMatchObject({ user: memberUser })
    expect(services.tokenStore.getAccess()).toBe(NEW_ACCESS)
    expect(services.tokenStore.hasSession()).toBe(true)
    await expect(services.tokenStore.getRefresh()).resolves.toBe('rt-9')
    expect(localStorage.getItem('kovalin:rt')).toBeNull()
  })

  it('logout clears the local session even when the service fails', async () => {
    await signedIn()
    server.route('POST', '/api/auth/logout', () => 'drop')
    await services.authService.logout()
    expect(console.warn).toHaveBeenCalledWith(
      '[auth] server logout failed; clearing local tokens anyway',
    )
    expect(services.tokenStore.hasSession()).toBe(false)
    await expect(services.tokenStore.getRefresh()).resolves.toBeNull()
  })

  it('logout without a session sends nothing', async () => {
    await services.authService.logout()
    expect(server.requests).toHaveLength(0)
  })

  it('updateProfile puts the display name and answers the user', async () => {
    await services.tokenStore.set(NEW_ACCESS, 'rt-1')
    server.route('PUT', '/api/users/me', ({ body }) => ({
      status: 200,
      body: { ...memberUser, ...(body as object) },
    }))
    await expect(services.usersService.updateProfile('Naomi')).resolves.toMatchObject({
      displayName: 'Naomi',
    })
    expect(server.requestsTo('PUT', '/api/users/me')[0]?.body).toEqual({ displayName: 'Naomi' })
  })
})
