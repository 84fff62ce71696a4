import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { verses } from '../../support/presenterSlides'
import { installFakeHost, removeFakeHost, type HostMessage as Message } from '../shell/fakeHost'
import { standInForResizeObserver } from '../../support/resizeObserver'

let cleanUp: () => void = () => undefined

let stopOperator: () => void = () => undefined

/** The operator's end of the channel: what the display says, and the operator's messages. */
function listenAsOperator() {
  const channel = new BroadcastChannel('kovalin:presenter-display')
  const received: unknown[] = []
  channel.onmessage = (event: MessageEvent<unknown>) => received.push(event.data)
  stopOperator = () => channel.close()
  const ofType = (type: string) =>
    received.filter((m) => (m as { type?: unknown } | null)?.type === type)
  return {
    received,
    steps: () => ofType('step'),
    readyNotices: () => ofType('ready'),
    post: (message: unknown) => channel.postMessage(message),
  }
}

/**
 * The display window inside a (fake) desktop host that records every bridge message, with the
 * operator's end of the channel open before it starts.
 */
async function mountDisplay(answer: (message: Message) => unknown = () => null) {
  vi.resetModules()
  standInForResizeObserver()
  const operator = listenAsOperator()
  let minimized = false
  const host = installFakeHost((message) => ({
    ok: true,
    value: message.op === 'isMinimized' ? minimized : answer(message),
  }))
  const messages = (): Message[] => host.mock.calls.map(([message]) => message)
  window.__KOVALIN_WINDOW_LABEL__ = 'presenter'
  const { createPinia } = await import('pinia')
  const { usePresenterStore } = await import('@/stores/presenter.store')
  const { default: PresenterDisplayView } = await import('@/views/PresenterDisplayView.vue')
  const pinia = createPinia()
  const wrapper = mount(PresenterDisplayView, {
    global: { plugins: [pinia] },
    attachTo: document.body,
  })
  // Nothing of this window may keep listening into the next test.
  cleanUp = () => {
    if (wrapper.vm) wrapper.unmount()
    usePresenterStore(pinia).$dispose()
  }
  await flushPromises()
  const send = (event: string, payload: unknown) =>
    window.__kovalinShell!.dispatchEvent(event, payload)
  return {
    operator,
    wrapper,
    messages,
    send,
    shellEvents: () => messages().filter((m) => m.kind === 'emit'),
    closes: () => messages().filter((m) => m.cmd === 'close_presenter_window'),
    minimise() {
      minimized = true
      send('kovalin:window-resized', { minimized: true })
    },
    /** Sends the full state as the operator does and waits until the display shows it. */
    async showState(currentIndex: number) {
      operator.post({
        type: 'state',
        version: 5,
        slides: verses(3),
        currentIndex,
        isBlanked: false,
        textHidden: false,
        planId: 'plan-1',
      })
      await vi.waitFor(() => expect(mainText(wrapper)).toBe(`Verse ${currentIndex + 1}`))
    },
  }
}

const mainText = (wrapper: VueWrapper) => {
  const text = wrapper.find('.slide-main-text')
  return text.exists() ? text.text() : ''
}

const press = (key: string, init: KeyboardEventInit = {}) => {
  const event = new KeyboardEvent('keydown', { key, cancelable: true, ...init })
  window.dispatchEvent(event)
  return event
}

afterEach(() => {
  stopOperator()
  cleanUp()
  document.body.innerHTML = ''
  removeFakeHost()
})

describe('PresenterDisplayView in the desktop shell', () => {
  it('announces itself ready on the channel, and shows the state and steps it receives', async () => {
    const display = await mountDisplay()
    await vi.waitFor(() => expect(display.operator.readyNotices()).toEqual([{ type: 'ready' }]))
    expect(display.shellEvents()).toEqual([])
    expect(display.messages()).toContainEqual({ kind: 'window', op: 'watchResize' })
    expect(display.wrapper.text()).toBe('')
    await display.showState(1)
    expect(document.activeElement?.id).toBe('presenter-display-root')
    display.operator.post({
      type: 'position',
      version: 5,
      currentIndex: 2,
      isBlanked: false,
      textHidden: false,
    })
    await vi.waitFor(() => expect(mainText(display.wrapper)).toBe('Verse 3'))
  })

  it.each([
    ['ArrowRight', 'next'],
    [' ', 'next'],
    ['PageDown', 'next'],
    ['PageUp', 'prev'],
    ['Backspace', 'prev'],
    ['b', 'blank'],
    ['.', 'blank'],
    ['c', 'clearText'],
    ['x', null],
  ])('the key %j asks the operator for %j and leaves the mirror as it was', async (key, step) => {
    const display = await mountDisplay()
    const { operator } = display
    await display.showState(1)
    const event = press(key)
    // One later key marks the end: the channel keeps the order of one sender's messages.
    press('Enter')
    const marker = { type: 'step', step: 'next' }
    await vi.waitFor(() => expect(operator.steps().at(-1)).toEqual(marker))
    expect(operator.steps()).toEqual(step === null ? [marker] : [{ type: 'step', step }, marker])
    expect(mainText(display.wrapper)).toBe('Verse 2')
    expect(event.defaultPrevented).toBe(step !== null)
  })

  it('a key another handler consumed is left alone', async () => {
    const display = await mountDisplay()
    await display.showState(1)
    const event = new KeyboardEvent('keydown', { key: 'ArrowRight', cancelable: true })
    event.preventDefault()
    window.dispatchEvent(event)
    await flushPromises()
    expect(mainText(display.wrapper)).toBe('Verse 2')
  })

  it('Escape asks the host to close the window, which alone tells the operator', async () => {
    const display = await mountDisplay()
    await vi.waitFor(() => expect(display.operator.readyNotices()).toHaveLength(1))
    press('Escape')
    await flushPromises()
    display.wrapper.unmount()
    expect(display.closes()).toHaveLength(1)
    expect(display.shellEvents()).toEqual([])
    expect(display.operator.received).toEqual([{ type: 'ready' }])
  })

  it('minimising the display window closes it', async () => {
    const display = await mountDisplay()
    display.minimise()
    await vi.waitFor(() => expect(display.closes()).toHaveLength(1))
  })

  it('tear-down stops following resizes and announces nothing', async () => {
    const display = await mountDisplay()
    display.wrapper.unmount()
    await flushPromises()
    expect(display.shellEvents()).toEqual([])
    expect(display.messages()).toContainEqual({ kind: 'window', op: 'unwatchResize' })
    display.minimise()
    await flushPromises()
    expect(display.closes()).toHaveLength(0)
  })
})
