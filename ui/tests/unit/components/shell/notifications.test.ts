import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { defineComponent, h } from 'vue'
import KNotificationPanel from '@/components/shell/KNotificationPanel.vue'
import KTopBar from '@/components/shell/KTopBar.vue'
import { useNotificationPanel } from '@/composables/useNotificationPanel'

const nextMacrotask = () => new Promise((resolve) => setTimeout(resolve, 0))
const panel = () =>
  document.querySelector<HTMLElement>('[role="dialog"][aria-label="Notifications"]')

// A screen with a top bar, and the shell's panel beside it.
const Screen = defineComponent({
  setup: () => () => [
    h(KTopBar, { title: 'Bible', subtitle: 'John 3' }, { actions: () => h('button', 'Share') }),
    h(KNotificationPanel),
  ],
})

function mountScreen() {
  const pinia = createPinia()
  setActivePinia(pinia)
  return mount(Screen, { global: { plugins: [pinia] }, attachTo: document.body })
}

function placeBell(rect: { left: number; top: number; width: number; height: number }): void {
  const bell = document.querySelector('.k-top-bar__bell')
  if (!bell) throw new Error('no bell')
  bell.getBoundingClientRect = () =>
    DOMRect.fromRect({ x: rect.left, y: rect.top, width: rect.width, height: rect.height })
}

beforeEach(() => {
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: 1280 })
  Object.defineProperty(window, 'innerHeight', { configurable: true, value: 800 })
})

afterEach(() => {
  useNotificationPanel().close()
  document.body.innerHTML = ''
})

describe('notifications panel from a top bar', () => {
  it('shows the title, subtitle and actions, and opens below a bell at the right edge', async () => {
    const wrapper = mountScreen()
    expect(wrapper.get('h1').text()).toBe('Bible')
    expect(wrapper.text()).toContain('John 3')
    expect(wrapper.text()).toContain('Share')
    placeBell({ left: 1236, top: 10, width: 32, height: 32 })
    await wrapper.get('[aria-label="Notifications"]').trigger('click')
    await flushPromises()
    expect(panel()?.style.left).toBe('948px')
    expect(panel()?.style.top).toBe('50px')
    expect(panel()?.textContent).toContain("You're all clear")
    wrapper.unmount()
  })

  it('the bell toggles it; the close button, Escape and a press outside close it', async () => {
    const wrapper = mountScreen()
    const bell = wrapper.get('[aria-label="Notifications"]')
    const openPanel = async () => {
      await bell.trigger('click')
      await nextMacrotask()
      expect(panel()).not.toBeNull()
    }
    const expectClosed = async () => {
      await flushPromises()
      expect(panel()).toBeNull()
    }

    await openPanel()
    await bell.trigger('pointerdown')
    await bell.trigger('click')
    await expectClosed()

    await openPanel()
    panel()?.querySelector<HTMLElement>('[aria-label="Close notifications"]')?.click()
    await expectClosed()

    await openPanel()
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    await expectClosed()

    await openPanel()
    panel()?.dispatchEvent(new Event('pointerdown', { bubbles: true }))
    await flushPromises()
    expect(panel()).not.toBeNull()
    document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }))
    await expectClosed()
    wrapper.unmount()
  })

  it('has no bell when showBell is false', () => {
    setActivePinia(createPinia())
    const wrapper = mount(KTopBar, { props: { title: 'Presenter', showBell: false } })
    expect(wrapper.find('[aria-label="Notifications"]').exists()).toBe(false)
  })
})
