import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { verse, verses } from '../../support/presenterSlides'
import {
  installFakeHost,
  removeFakeHost,
  type HostAnswer as Answer,
  type HostMessage as Message,
} from '../shell/fakeHost'

/**
 * The desktop host as the page sees it: every bridge message is recorded and answered by
 * `answer`, which may hold a reply back (a promise) to play out what happens meanwhile.
 */
function installHost() {
  const host = {
    get messages(): Message[] {
      return postMessage.mock.calls.map(([message]) => message)
    },
    minimized: false,
    answer: (message: Message): Answer | Promise<Answer> => {
      if (message.kind === 'window' && message.op === 'isMinimized') {
        return { ok: true, value: host.minimized }
      }
      return { ok: true, value: null }
    },
    invoked: (cmd: string) => host.messages.filter((m) => m.kind === 'invoke' && m.cmd === cmd),
    /** Delivers a shell event to the page the way the host does. */
    send: (event: string, payload: unknown) => window.__kovalinShell!.dispatchEvent(event, payload),
  }
  const postMessage = installFakeHost((message) => host.answer(message))
  return host
}

/** A reply the test releases when it chooses. */
function heldReply() {
  let release: (answer: Answer) => void = () => undefined
  const reply = new Promise<Answer>((resolve) => (release = resolve))
  return { reply, release }
}

let host: ReturnType<typeof installHost>

async function loadStore() {
  vi.resetModules()
  host = installHost()
  const { createPinia, setActivePinia } = await import('pinia')
  const { usePresenterStore } = await import('@/stores/presenter.store')
  setActivePinia(createPinia())
  return usePresenterStore()
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0))
const CLOSED = 'kovalin:presenter-display-closed'

/**
 * A replaced display left the presentation (cleared on close) as it was; the next closed event,
 * the window manager closing the new window, ends the display and clears it.
 */
function expectOpenUntilTheNextClose(presenter: Awaited<ReturnType<typeof loadStore>>) {
  expect(presenter.session.displayWindowOpen).toBe(true)
  expect(presenter.session.slides).toHaveLength(2)
  host.send(CLOSED, { type: 'closed' })
  expect(presenter.session.displayWindowOpen).toBe(false)
  expect(presenter.session.slides).toEqual([])
}

beforeEach(removeFakeHost)

afterEach(() => {
  vi.useRealTimers()
  removeFakeHost()
})

describe('the display window inside the desktop shell', () => {
  it('opens on the monitor, watches minimising, and waits for the display to ask', async () => {
    const presenter = await loadStore()
    presenter.loadSlides(verses(2))
    presenter.toggleBlank()
    await presenter.openDisplayWindow(1)
    expect(host.invoked('open_presenter_window')).toEqual([
      {
        kind: 'invoke',
        cmd: 'open_presenter_window',
        args: { url: '/#/presenter-display', monitorIndex: 1 },
      },
    ])
    expect(host.messages).toContainEqual({ kind: 'window', op: 'watchResize' })
    expect(presenter.session).toMatchObject({ displayWindowOpen: true, overlayOpen: false })
    expect(presenter.isBlanked).toBe(false)
  })

  it('sends the display nothing through the shell, and nothing again later', async () => {
    const presenter = await loadStore()
    vi.useFakeTimers()
    presenter.loadSlides(verses(3))
    await presenter.openDisplayWindow()
    presenter.next()
    presenter.toggleBlank()
    await vi.advanceTimersByTimeAsync(10_000)
    expect(host.messages.filter((m) => m.kind === 'emit')).toEqual([])
  })

  it('a refused open propagates and leaves the display closed', async () => {
    const presenter = await loadStore()
    host.answer = () => ({ ok: false, error: 'Presenter window URL is not allowed.' })
    await expect(presenter.openDisplayWindow()).rejects.toThrow(
      'Presenter window URL is not allowed.',
    )
    expect(presenter.session.displayWindowOpen).toBe(false)
  })

  it.each([
    ['open', 'Presenter window URL is not allowed.'],
    ['close', 'Main window not found'],
  ] as const)('a refused %s rejects with the host’s text for the operator', async (step, text) => {
    const presenter = await loadStore()
    if (step === 'close') await presenter.openDisplayWindow(0)
    host.answer = () => ({ ok: false, error: text })
    const attempt =
      step === 'open' ? presenter.openDisplayWindow(0) : presenter.closeDisplayWindow()
    const failure = await attempt.catch((error: unknown) => error)
    // The store was loaded afresh, so its failure type comes from that same load.
    const { failureText } = await import('@/utils/actionFailure')
    expect(failureText(failure)).toBe(text)
  })

  it.each([
    ['replacing an open display', true],
    ['opening the first display', false],
  ])('a failed open while %s leaves no display behind', async (_, replacing) => {
    const presenter = await loadStore()
    presenter.loadSlides(verses(2))
    if (replacing) await presenter.openDisplayWindow(0)
    host.answer = (message) =>
      message.cmd === 'open_presenter_window'
        ? { ok: false, error: 'Could not place the window.' }
        : { ok: true, value: null }
    await expect(presenter.openDisplayWindow(1)).rejects.toThrow('Could not place the window.')
    expect(presenter.session.displayWindowOpen).toBe(false)
    expect(host.invoked('close_presenter_window')).toHaveLength(1)

    host.answer = () => ({ ok: true, value: null })
    await presenter.openDisplayWindow(1)
    expect(presenter.session.displayWindowOpen).toBe(true)
  })

  it('a failed open keeps the display open when the host cannot close it', async () => {
    const presenter = await loadStore()
    await presenter.openDisplayWindow(0)
    host.answer = () => ({ ok: false, error: 'Main window not found' })
    await expect(presenter.openDisplayWindow(1)).rejects.toThrow('Main window not found')
    expect(presenter.session.displayWindowOpen).toBe(true)
    host.send(CLOSED, { type: 'closed' })
    expect(presenter.session.displayWindowOpen).toBe(false)
  })

  it('re-opening ignores the old window’s closed notice and still hears later closes', async () => {
    const presenter = await loadStore()
    presenter.loadSlides(verses(2), null, 1, { clearOnDisplayClose: true })
    await presenter.openDisplayWindow(0)
    const reopening = heldReply()
    host.answer = (message) =>
      message.cmd === 'open_presenter_window' ? reopening.reply : { ok: true, value: null }
    const reopened = presenter.openDisplayWindow(1)
    await flush()
    // The host replaces the old window: its closed notice arrives before the answer.
    host.send(CLOSED, { type: 'closed' })
    reopening.release({ ok: true, value: null })
    await reopened
    expectOpenUntilTheNextClose(presenter)
  })

  it('two opens in quick succession: the second one’s replacing the first ends nothing', async () => {
    const presenter = await loadStore()
    presenter.loadSlides(verses(2), null, 1, { clearOnDisplayClose: true })
    const first = heldReply()
    const second = heldReply()
    const replies = [first.reply, second.reply]
    host.answer = (message) =>
      message.cmd === 'open_presenter_window' ? replies.shift()! : { ok: true, value: null }
    const openingFirst = presenter.openDisplayWindow(0)
    const openingSecond = presenter.openDisplayWindow(1)
    await flush()
    first.release({ ok: true, value: null })
    await openingFirst
    // The host runs the second open after answering the first: it closes the first window.
    host.send(CLOSED, { type: 'closed' })
    second.release({ ok: true, value: null })
    await openingSecond
    expectOpenUntilTheNextClose(presenter)
  })

  it('a failed close keeps listening; a successful one ends the display', async () => {
    const presenter = await loadStore()
    presenter.loadSlides([verse(1)])
    await presenter.openDisplayWindow()
    host.answer = () => ({ ok: false, error: 'Main window not found' })
    await expect(presenter.closeDisplayWindow()).rejects.toThrow('Main window not found')
    expect(presenter.session.displayWindowOpen).toBe(true)
    host.send(CLOSED, { type: 'closed' })
    expect(presenter.session.displayWindowOpen).toBe(false)

    host.answer = () => ({ ok: true, value: null })
    await presenter.openDisplayWindow()
    await presenter.closeDisplayWindow()
    expect(host.invoked('close_presenter_window')).toHaveLength(2)
    expect(presenter.session.displayWindowOpen).toBe(false)
  })

  it.each([
    [true, false, 1],
    [false, true, 0],
  ])(
    'a resize while minimised=%s leaves the display open=%s (%i closes)',
    async (minimized, stillOpen, closes) => {
      const presenter = await loadStore()
      await presenter.openDisplayWindow()
      host.minimized = minimized
      host.send('kovalin:window-resized', { minimized })
      await vi.waitFor(() => expect(host.invoked('close_presenter_window')).toHaveLength(closes))
      await flush()
      expect(presenter.session.displayWindowOpen).toBe(stillOpen)
    },
  )

  it('after the display closes, resizes no longer close anything', async () => {
    const presenter = await loadStore()
    await presenter.openDisplayWindow()
    await presenter.closeDisplayWindow()
    await flush()
    expect(host.messages).toContainEqual({ kind: 'window', op: 'unwatchResize' })
    host.minimized = true
    host.send('kovalin:window-resized', { minimized: true })
    await flush()
    expect(host.invoked('close_presenter_window')).toHaveLength(1)
  })
})
