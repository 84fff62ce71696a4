import { afterEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { standInForResizeObserver } from '../../support/resizeObserver'

type Message = Record<string, unknown>

const monitor = (name: string, isPrimary: boolean) => ({
  name,
  width: 1920,
  height: 1080,
  scaleFactor: 1,
  isPrimary,
})

const verse = (n: number) => ({
  source: 'scripture' as const,
  verseRef: `John.3.${n}`,
  text: `Verse ${n}`,
  book: 'John',
  chapter: 3,
  verse: n,
})

// The top bar's own parts (window drag, notifications) are not this screen's concern.
const TopBarStub = defineComponent({
  setup:
    (_props, { slots }) =>
    () =>
      h('header', slots.actions?.()),
})

let wrapper: VueWrapper | null = null

/** The operator screen inside a (fake) desktop host with two monitors that refuses to open. */
async function mountOperator() {
  vi.resetModules()
  standInForResizeObserver()
  const messages: Message[] = []
  window.webkit = {
    messageHandlers: {
      kovalin: {
        postMessage: (message: Message) => {
          messages.push(message)
          if (message.cmd === 'get_display_monitors') {
            const value = [monitor('Desk', true), monitor('Projector', false)]
            return Promise.resolve(JSON.stringify({ ok: true, value }))
          }
          if (message.cmd === 'list_songs') {
            return Promise.resolve(JSON.stringify({ ok: true, value: [] }))
          }
          if (message.cmd === 'open_presenter_window') {
            return Promise.resolve(JSON.stringify({ ok: false, error: 'URL not allowed' }))
          }
          return Promise.resolve(JSON.stringify({ ok: true, value: null }))
        },
      },
    },
  }
  const { createPinia } = await import('pinia')
  const { usePresenterStore } = await import('@/stores/presenter.store')
  const { useKToast } = await import('@/composables/useKToast')
  const { default: PresenterView } = await import('@/views/PresenterView.vue')
  const pinia = createPinia()
  wrapper = mount(PresenterView, {
    global: {
      plugins: [pinia],
      stubs: { KTopBar: TopBarStub, RouterLink: true, PresenterPreview: true },
    },
    attachTo: document.body,
  })
  await flushPromises()
  return {
    wrapper,
    presenter: usePresenterStore(pinia),
    toasts: useKToast().toasts,
    monitorReads: () => messages.filter((m) => m.cmd === 'get_display_monitors').length,
  }
}

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  document.body.innerHTML = ''
  delete window.webkit
})

const button = (screen: VueWrapper, label: string) =>
  screen
    .findAll('button')
    .find((b) => b.text().trim() === label || b.attributes('aria-label') === label)!

describe('PresenterView in the desktop shell', () => {
  it('preselects the second monitor and reads the monitors again on request', async () => {
    const screen = await mountOperator()
    const projector = button(screen.wrapper, 'Projector1920×1080')
    expect(projector.classes()).toContain('is-active')
    const reads = screen.monitorReads()
    await button(screen.wrapper, 'Detect monitors again').trigger('click')
    await flushPromises()
    expect(screen.monitorReads()).toBe(reads + 1)
  })

  it('tells the operator when the display cannot be opened', async () => {
    const screen = await mountOperator()
    screen.presenter.loadSlides([verse(1), verse(2)])
    await flushPromises()
    await button(screen.wrapper, 'Open display').trigger('click')
    await flushPromises()
    expect(screen.toasts.value).toEqual([
      expect.objectContaining({
        type: 'error',
        title: 'Could not open display',
        description: 'URL not allowed',
      }),
    ])
    expect(screen.presenter.session.displayWindowOpen).toBe(false)
  })

  it('steps with a clicker key, but not while a field has focus', async () => {
    const screen = await mountOperator()
    screen.presenter.loadSlides([verse(1), verse(2), verse(3)])
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'PageDown', cancelable: true }))
    expect(screen.presenter.session.currentIndex).toBe(1)
    const search = screen.wrapper.find('input')
    search.element.dispatchEvent(
      new KeyboardEvent('keydown', { key: 'PageDown', cancelable: true, bubbles: true }),
    )
    expect(screen.presenter.session.currentIndex).toBe(1)
  })
})
