import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope, type EffectScope } from 'vue'
import { verses } from '../../support/presenterSlides'
import { installFakeHost, removeFakeHost, type HostMessage } from '../shell/fakeHost'

const CLOSED = 'kovalin:presenter-display-closed'
const MONITORS_CHANGED = 'kovalin:monitors-changed'
const operatorScreen = {
  name: 'DUMMY0',
  width: 1920,
  height: 1080,
  scaleFactor: 1,
  isPrimary: true,
}
const projector = { name: 'DUMMY1', width: 1920, height: 1080, scaleFactor: 1, isPrimary: false }
const disconnect = {
  type: 'disconnected',
  monitor: { name: projector.name, width: projector.width, height: projector.height },
}

let scope: EffectScope | null = null
let postMessage: ReturnType<typeof installFakeHost>

const send = (event: string, payload: unknown) =>
  window.__kovalinShell!.dispatchEvent(event, payload)
const flush = () => new Promise((resolve) => setTimeout(resolve, 0))
const opens = () =>
  postMessage.mock.calls
    .map(([message]) => message)
    .filter((message) => message.cmd === 'open_presenter_window')
    .map((message) => (message.args as { monitorIndex: number }).monitorIndex)

/** The main window's shell with a notation-like presentation live on the projector at slide 3. */
async function liveOnProjector(reopen = true) {
  vi.resetModules()
  postMessage = installFakeHost()
  const { createPinia, setActivePinia } = await import('pinia')
  setActivePinia(createPinia())
  const { usePresenterStore } = await import('@/stores/presenter.store')
  const { useBiblePreferencesStore } = await import('@/stores/biblePreferences.store')
  const { useToastsStore } = await import('@/stores/toasts.store')
  const { useDisplayReconnect } = await import('@/composables/useDisplayReconnect')
  useBiblePreferencesStore().setPresenterReopenOnReturn(reopen)
  scope = effectScope()
  scope.run(() => useDisplayReconnect())
  const presenter = usePresenterStore()
  presenter.loadSlides(verses(4), null, 2, { clearOnDisplayClose: true })
  await presenter.openDisplayWindow(1)
  postMessage.mockClear()
  // Every toast pushed, also those queued behind the one shown.
  const pushed: string[] = []
  useToastsStore().$onAction(({ name, args }) => {
    if (name === 'push') pushed.push(`${args[0]}: ${args[1]}`)
  })
  const toastTitles = () => [...pushed]
  return { presenter, toastTitles }
}

beforeEach(() => localStorage.clear())

afterEach(() => {
  scope?.stop()
  scope = null
  removeFakeHost()
})

describe('the display following its monitor', () => {
  it('keeps the presentation when the monitor goes and re-opens on it at the same slide', async () => {
    const { presenter, toastTitles } = await liveOnProjector()
    send(CLOSED, disconnect)
    send(MONITORS_CHANGED, [operatorScreen])
    await flush()
    expect(presenter.session).toMatchObject({ displayWindowOpen: false, currentIndex: 2 })
    expect(presenter.session.slides).toHaveLength(4)
    expect(toastTitles()).toEqual(['warning: Display disconnected'])
    expect(opens()).toEqual([])

    send(MONITORS_CHANGED, [operatorScreen, projector])
    await flush()
    expect(opens()).toEqual([1])
    expect(presenter.session).toMatchObject({ displayWindowOpen: true, currentIndex: 2 })
    await vi.waitFor(() =>
      expect(toastTitles()).toEqual([
        'warning: Display disconnected',
        'success: Display reconnected',
      ]),
    )

    // Once back, a later plug of the same monitor opens nothing more.
    send(MONITORS_CHANGED, [operatorScreen, projector])
    await flush()
    expect(opens()).toEqual([1])
  })

  it.each([
    ['re-opening is turned off', false, () => undefined],
    [
      'the operator opened a display meanwhile',
      true,
      (p: { openDisplayWindow: (i: number) => Promise<void> }) => p.openDisplayWindow(0),
    ],
    ['the presentation was cleared', true, (p: { clearSlides: () => void }) => p.clearSlides()],
  ])('nothing re-opens when %s', async (_case, reopen, meanwhile) => {
    const { presenter } = await liveOnProjector(reopen)
    send(CLOSED, disconnect)
    await meanwhile(presenter)
    postMessage.mockClear()
    send(MONITORS_CHANGED, [operatorScreen, projector])
    await flush()
    expect(opens()).toEqual([])
  })

  it('another monitor in the same place is not the lost one', async () => {
    const { presenter } = await liveOnProjector()
    send(CLOSED, disconnect)
    send(MONITORS_CHANGED, [operatorScreen, { ...projector, width: 1280, height: 720 }])
    await flush()
    expect(opens()).toEqual([])
    expect(presenter.session.displayWindowOpen).toBe(false)
  })

  it('a plain close still clears a presentation loaded to be cleared, and nothing re-opens', async () => {
    const { presenter, toastTitles } = await liveOnProjector()
    send(CLOSED, { type: 'closed' })
    send(MONITORS_CHANGED, [operatorScreen, projector])
    await flush()
    expect(presenter.session.slides).toEqual([])
    expect(opens()).toEqual([])
    expect(toastTitles()).toEqual([])
  })

  it('a refused re-open tells the operator why', async () => {
    const { toastTitles } = await liveOnProjector()
    send(CLOSED, disconnect)
    postMessage.mockImplementation((message: HostMessage) =>
      Promise.resolve(
        JSON.stringify(
          message.cmd === 'open_presenter_window'
            ? { ok: false, error: 'failed to initialize the web view' }
            : { ok: true, value: null },
        ),
      ),
    )
    send(MONITORS_CHANGED, [operatorScreen, projector])
    await vi.waitFor(() =>
      expect(toastTitles()).toEqual([
        'warning: Display disconnected',
        'error: Could not reopen display',
      ]),
    )
  })
})
