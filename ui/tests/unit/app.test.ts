import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest'
import App from '@/App.vue'
import { startLoopbackServer, type LoopbackServer } from './support/loopbackServer'
import { loadApp } from './support/loadApp'
import { memberUser } from './support/fixtures'
import { tokenExpiringIn } from './support/jwt'
import { standInForResizeObserver } from '../support/resizeObserver'

let server: LoopbackServer
let app: Awaited<ReturnType<typeof loadApp>>

beforeEach(async () => {
  localStorage.clear()
  vi.spyOn(console, 'warn').mockImplementation(() => undefined)
  standInForResizeObserver()
  server = await startLoopbackServer()
  server.route('POST', '/api/auth/refresh', () => ({
    status: 200,
    body: { accessToken: tokenExpiringIn(3600), user: memberUser },
  }))
})

afterEach(async () => {
  await server.close()
})

/** Loads the app at an address; `arrange` runs before the root mounts. */
async function mountAt(hash: string, arrange: () => unknown = () => undefined) {
  app = await loadApp(server.url, hash)
  await arrange()
  const wrapper = mount(App, { global: { plugins: [app.pinia, app.router] } })
  await app.router.isReady()
  await flushPromises()
  return wrapper
}

const refreshCount = () => server.requestsTo('POST', '/api/auth/refresh').length

describe('App root', () => {
  it.each(['#/presenter-display', '#/presenter-display?monitor=1', '#/download/desktop'])(
    'an isolated window (%s) never restores the session and ignores session events',
    async (hash) => {
      const wrapper = await mountAt(hash, async () => {
        await app.tokenStore.set('', 'rt-1')
        app.cache.writeOfflineUser(memberUser)
      })
      window.dispatchEvent(
        new CustomEvent('auth:session-refreshed', { detail: { user: memberUser } }),
      )
      window.dispatchEvent(new CustomEvent('auth:session-expired'))
      await flushPromises()
      expect(refreshCount()).toBe(0)
      expect(app.auth.user).toBeNull()
      expect(app.tokenStore.hasSession()).toBe(true)
      wrapper.unmount()
    },
  )

  it('restores the session and reopens the return route after an update', async () => {
    localStorage.setItem('kovalin:update-return-route', '/bible')
    const wrapper = await mountAt('#/', () => app.tokenStore.set('', 'rt-1'))
    await vi.waitFor(() => expect(app.router.currentRoute.value.fullPath).toBe('/bible'))
    expect(app.auth.user).toEqual(memberUser)
    expect(refreshCount()).toBe(1)
    expect(localStorage.getItem('kovalin:update-return-route')).toBeNull()
    wrapper.unmount()
  })

  it('makes no extra navigation when the return route is where the window opened', async () => {
    localStorage.setItem('kovalin:update-return-route', '/notes')
    let replace: MockInstance | undefined
    const wrapper = await mountAt('#/notes', async () => {
      await app.tokenStore.set('', 'rt-1')
      replace = vi.spyOn(app.router, 'replace')
    })
    expect(app.router.currentRoute.value.fullPath).toBe('/notes')
    expect(replace).not.toHaveBeenCalled()
    expect(refreshCount()).toBe(1)
    wrapper.unmount()
  })

  it('follows the session events of the service client until unmounted', async () => {
    const wrapper = await mountAt('#/login')
    window.dispatchEvent(
      new CustomEvent('auth:session-refreshed', { detail: { user: memberUser } }),
    )
    expect(app.auth.user).toEqual(memberUser)

    window.dispatchEvent(new CustomEvent('auth:session-refreshed', { detail: {} }))
    expect(app.auth.user).toEqual(memberUser)

    window.dispatchEvent(new CustomEvent('auth:session-expired'))
    await vi.waitFor(() =>
      expect(app.router.currentRoute.value.fullPath).toBe('/login?reason=session-expired'),
    )
    expect(app.auth.user).toBeNull()

    wrapper.unmount()
    window.dispatchEvent(
      new CustomEvent('auth:session-refreshed', { detail: { user: memberUser } }),
    )
    expect(app.auth.user).toBeNull()
  })
})
