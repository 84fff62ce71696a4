import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { verses } from '../../support/presenterSlides'
import { installFakeHost, removeFakeHost, type HostMessage as Message } from '../shell/fakeHost'

let cleanUp: () => void = () => undefined

/** The display window inside a (fake) desktop host that records every bridge message. */
async function mountDisplay(answer: (message: Message) => unknown = () => null) {
  vi.resetModules()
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
    wrapper,
    messages,
    send,
    emitted: (event: string) => messages().filter((m) => m.kind === 'emit' && m.event === event),
    closes: () => messages().filter((m) => m.cmd === 'close_presenter_window'),
    minimise() {
      minimized = true
      send('kovalin:window-resized', { minimized: true })
    },
    showState(currentIndex: number, isBlanked = false) {
      send('kovalin:presenter-display-state', {
        type: 'state',
        slides: verses(3),
        currentIndex,
        isBlanked,
        planId: 'plan-1',
      })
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

let stopOperator: () => void = () => undefined

/** The operator's end of the channel, recording the step requests the display sends. */
function listenAsOperator() {
  const channel = new BroadcastChannel('kovalin:presenter-display')
  const received: unknown[] = []
  channel.onmessage = (event: MessageEvent<unknown>) => received.push(event.data)
  stopOperator = () => channel.close()
  return {
    steps: () => received.filter((m) => (m as { type?: unknown } | null)?.type === 'step'),
  }
}

afterEach(() => {
  stopOperator()
  cleanUp()
  document.body.innerHTML = ''
  removeFakeHost()
})

describe('PresenterDisplayView in the desktop shell', () => {
  it('announces itself ready once it listens, and shows the states it receives', async () => {
    const display = await mountDisplay()
    expect(display.emitted('kovalin:presenter-display-ready')).toEqual([
      {
        kind: 'emit',
        event: 'kovalin:presenter-display-ready',
        payload: { type: 'ready' },
        target: null,
      },
    ])
    expect(display.messages()).toContainEqual({ kind: 'window', op: 'watchResize' })
    expect(display.wrapper.text()).toBe('')
    display.showState(1)
    await flushPromises()
    expect(display.wrapper.text()).toContain('Verse 2')
    expect(document.activeElement?.id).toBe('presenter-display-root')
  })

  it.each([
    ['ArrowRight', 'next'],
    [' ', 'next'],
    ['PageDown', 'next'],
    ['PageUp', 'prev'],
    ['Backspace', 'prev'],
    ['b', 'blank'],
    ['x', null],
  ])('the key %j asks the operator for %j and leaves the mirror as it was', async (key, step) => {
    const display = await mountDisplay()
    const operator = listenAsOperator()
    display.showState(1)
    await flushPromises()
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
    display.showState(1)
    await flushPromises()
    const event = new KeyboardEvent('keydown', { key: 'ArrowRight', cancelable: true })
    event.preventDefault()
    window.dispatchEvent(event)
    await flushPromises()
    expect(mainText(display.wrapper)).toBe('Verse 2')
  })

  it('Escape announces the close once and asks the host to close the window', async () => {
    const display = await mountDisplay()
    press('Escape')
    await flushPromises()
    display.wrapper.unmount()
    expect(display.emitted('kovalin:presenter-display-closed')).toEqual([
      {
        kind: 'emit',
        event: 'kovalin:presenter-display-closed',
        payload: { type: 'closed' },
        target: null,
      },
    ])
    expect(display.closes()).toHaveLength(1)
  })

  it('minimising the display window closes it', async () => {
    const display = await mountDisplay()
    display.minimise()
    await vi.waitFor(() => expect(display.closes()).toHaveLength(1))
  })

  it('tear-down announces the close and stops following states and resizes', async () => {
    const display = await mountDisplay()
    display.wrapper.unmount()
    await flushPromises()
    expect(display.emitted('kovalin:presenter-display-closed')).toHaveLength(1)
    expect(display.messages()).toContainEqual({ kind: 'window', op: 'unwatchResize' })
    display.minimise()
    await flushPromises()
    expect(display.closes()).toHaveLength(0)
  })
})
