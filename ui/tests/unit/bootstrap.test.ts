import { mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { createApp, defineComponent, h, type Component } from 'vue'
import { createMemoryHistory, createRouter, RouterView } from 'vue-router'
import {
  applyRootMarkers,
  markFirstScreenWhenShown,
  reportUncaughtError,
  type RootEnvironment,
} from '@/bootstrap'

const plain: RootEnvironment = { isDesktopShell: false, isMac: false, isWindows: false, hash: '' }

function markersFor(environment: Partial<RootEnvironment>) {
  const root = document.createElement('html')
  const mountElement = document.createElement('div')
  applyRootMarkers(root, mountElement, { ...plain, ...environment })
  return { classes: [...root.classList].sort(), background: mountElement.style.background }
}

describe('root markers', () => {
  it.each<[string, Partial<RootEnvironment>, string[], string]>([
    ['a plain browser', {}, [], ''],
    ['the desktop on a Mac', { isDesktopShell: true, isMac: true }, ['is-desktop', 'is-mac'], ''],
    [
      'the desktop on Windows',
      { isDesktopShell: true, isWindows: true },
      ['is-desktop', 'is-windows'],
      'rgb(2, 6, 23)',
    ],
    ['a browser on Windows', { isWindows: true }, ['is-windows'], ''],
    ['the display window', { hash: '#/presenter-display?x=1' }, ['is-presenter-display'], ''],
    ['another route', { hash: '#/presenter' }, [], ''],
  ])('%s', (_case, environment, classes, background) => {
    expect(markersFor(environment)).toEqual({ classes, background })
  })
})

describe('global error handler', () => {
  it('logs escaping errors with the prefix and keeps the UI running', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => undefined)
    const failing = defineComponent({
      setup() {
        const boom = () => {
          throw new Error('boom')
        }
        return () => h('button', { onClick: boom }, 'press')
      },
    })
    const wrapper = mount(failing, {
      global: { config: { errorHandler: reportUncaughtError } },
    })
    await wrapper.find('button').trigger('click')
    expect(consoleError).toHaveBeenCalledWith(
      '[Kovalin Error]',
      expect.objectContaining({ message: 'boom' }),
      expect.stringContaining('handler'),
    )
    expect(wrapper.find('button').exists()).toBe(true)
  })
})

describe('first-screen mark for start-up benchmarks', () => {
  const firstScreen: Component = { render: () => h('main', { id: 'first-screen' }, 'Sign in') }

  // A lazy view behind a redirect, as the app's first route is; the guard may fail instead.
  function startApp(guard: () => true | Promise<never>) {
    const router = createRouter({
      history: createMemoryHistory(),
      routes: [
        { path: '/', redirect: '/login' },
        { path: '/login', component: () => Promise.resolve(firstScreen) },
      ],
    })
    router.beforeEach(guard)
    const host = document.createElement('div')
    document.body.append(host)
    const app = createApp(RouterView).use(router)
    app.mount(host)
    void router.push('/').catch(() => undefined)
    return { router, unmount: () => (app.unmount(), host.remove()) }
  }

  function listeningHost() {
    const screenShownWhenMarked: boolean[] = []
    window.webkit = {
      messageHandlers: {
        kovalinFirstScreen: {
          postMessage: () =>
            screenShownWhenMarked.push(document.getElementById('first-screen') !== null),
        },
      },
    }
    return screenShownWhenMarked
  }

  afterEach(() => {
    delete window.webkit
    vi.restoreAllMocks()
  })

  it("marks once, in the frame after the first route's view is in the document", async () => {
    const frames: FrameRequestCallback[] = []
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((frame) => frames.push(frame))
    const screenShownWhenMarked = listeningHost()
    const { router, unmount } = startApp(() => true)
    const marked = markFirstScreenWhenShown(router)
    await vi.waitFor(() => expect(frames).toHaveLength(1))
    expect(screenShownWhenMarked).toEqual([])
    frames[0]?.(0)
    await marked
    expect(screenShownWhenMarked).toEqual([true])
    unmount()
  })

  it('does not mark when the first navigation fails', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined) // the router reports it
    const screenShownWhenMarked = listeningHost()
    const { router, unmount } = startApp(() => Promise.reject(new Error('guard failed')))
    await markFirstScreenWhenShown(router)
    expect(screenShownWhenMarked).toEqual([])
    unmount()
  })

  it('does nothing without a host that measures', async () => {
    const { router, unmount } = startApp(() => true)
    await expect(markFirstScreenWhenShown(router)).resolves.toBeUndefined()
    unmount()
  })
})
