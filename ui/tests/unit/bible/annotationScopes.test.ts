import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { memberUser } from '../support/fixtures'
import { tokenExpiringIn } from '../support/jwt'
import { loadApp, setOnline } from '../support/loadApp'
import { startLoopbackServer, type LoopbackServer } from '../support/loopbackServer'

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

const signedIn = { accessToken: tokenExpiringIn(3600), refreshToken: 'rt-1', user: memberUser }

async function annotations() {
  const { useVerseAnnotationsStore } = await import('@/stores/verseAnnotations.store')
  return useVerseAnnotationsStore(app.pinia)
}

// Navigation after sign-in compiles the shell's route chunks on first use, which is slow
// on a busy machine.
describe('verse annotation scopes follow the session', { timeout: 20_000 }, () => {
  it('marks made signed out are hidden after sign-in and back after sign-out', async () => {
    const marks = await annotations()
    marks.setHighlight('Genesis.1.1', 'yellow')
    server.route('POST', '/api/auth/login', () => ({ status: 200, body: signedIn }))
    server.route('POST', '/api/auth/logout', () => ({ status: 204 }))

    await app.auth.login('ruth@example.org', 'pw')
    expect(marks.scope).toBe(memberUser.id)
    expect(marks.highlights).toEqual({})
    marks.setHighlight('John.3.16', 'green')

    await app.auth.logout()
    expect(marks.scope).toBe('anonymous')
    expect(marks.highlights).toEqual({ 'Genesis.1.1': 'yellow' })

    await app.auth.login('ruth@example.org', 'pw')
    expect(marks.highlights).toEqual({ 'John.3.16': 'green' })
  })

  it.each([
    [
      'online',
      true,
      { status: 200, body: { accessToken: tokenExpiringIn(3600), user: memberUser } },
    ],
    ['from the offline cache', false, 'drop' as const],
  ])('restoring a session %s selects the user’s marks', async (_case, isOnline, answer) => {
    localStorage.setItem(
      `kovalin:verse-annotations:${memberUser.id}`,
      JSON.stringify({ highlights: { 'Psalms.23.1': 'blue' } }),
    )
    await app.tokenStore.set('', 'rt-1')
    app.cache.writeOfflineUser(memberUser)
    setOnline(isOnline)
    server.route('POST', '/api/auth/refresh', () => answer)
    const marks = await annotations()

    await app.auth.rehydrate({ force: true })
    expect(marks.scope).toBe(memberUser.id)
    expect(marks.highlights).toEqual({ 'Psalms.23.1': 'blue' })
  })
})
