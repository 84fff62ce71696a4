import { afterEach, describe, expect, it } from 'vitest'
import { defineComponent, h } from 'vue'
import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { useResponsiveLayout } from '@/composables/useResponsiveLayout'
import { useUiStore } from '@/stores/ui.store'

function setWidth(width: number): void {
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: width })
}

function resizeTo(width: number): void {
  setWidth(width)
  window.dispatchEvent(new Event('resize'))
}

/** Fresh layout flags and ui store, with one mounted user. */
function mountUser(width: number) {
  setWidth(width)
  const pinia = createPinia()
  setActivePinia(pinia)
  let layout!: ReturnType<typeof useResponsiveLayout>
  const User = defineComponent({
    setup() {
      layout = useResponsiveLayout()
      return () => h('div')
    },
  })
  const wrapper = mount(User, { global: { plugins: [pinia] } })
  return { wrapper, layout, ui: useUiStore(), User, pinia }
}

afterEach(() => setWidth(1024))

describe('responsive layout', () => {
  it.each([
    [1000, true, true],
    [1099, true, true],
    [1100, false, true],
    [1279, false, true],
    [1280, false, false],
  ])('at %d px isNarrow is %s and isCompact %s', (width, narrow, compact) => {
    const { layout, wrapper } = mountUser(width)
    expect(layout.isNarrow.value).toBe(narrow)
    expect(layout.isCompact.value).toBe(compact)
    wrapper.unmount()
  })

  it('collapses at 1000 px on start and expands again at 1100 px', () => {
    const { ui, wrapper } = mountUser(1000)
    expect(ui.sidebarCollapsed).toBe(true)
    resizeTo(1050)
    expect(ui.sidebarCollapsed).toBe(true)
    resizeTo(1100)
    expect(ui.sidebarCollapsed).toBe(false)
    wrapper.unmount()
  })

  it('does not expand a sidebar the window did not collapse', () => {
    const { ui, wrapper } = mountUser(1400)
    ui.toggleSidebar()
    resizeTo(1300)
    expect(ui.sidebarCollapsed).toBe(true)
    wrapper.unmount()
  })

  it('after the user toggles the sidebar once, resizing never changes it again', () => {
    const { ui, layout, wrapper } = mountUser(1400)
    layout.rememberUserToggle()
    ui.toggleSidebar()
    resizeTo(1500)
    expect(ui.sidebarCollapsed).toBe(true)
    ui.toggleSidebar()
    resizeTo(900)
    expect(ui.sidebarCollapsed).toBe(false)
    expect(layout.isNarrow.value).toBe(true)
    wrapper.unmount()
  })

  it('stops measuring once the last user unmounts', () => {
    const { ui, wrapper, User, pinia, layout } = mountUser(1400)
    const second = mount(User, { global: { plugins: [pinia] } })
    wrapper.unmount()
    resizeTo(1000)
    expect(ui.sidebarCollapsed).toBe(true)
    second.unmount()
    resizeTo(1400)
    expect(layout.isNarrow.value).toBe(true)
    expect(ui.sidebarCollapsed).toBe(true)
  })
})
