import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { createMemoryHistory, createRouter, type Router } from 'vue-router'
import { defineComponent, h } from 'vue'
import { useGlobalShortcuts } from '@/composables/useGlobalShortcuts'
import { useUiStore } from '@/stores/ui.store'

const Blank = { render: () => null }
const Shell = defineComponent({
  setup() {
    useGlobalShortcuts()
    return () => h('div', [h('input', { type: 'text' }), h('button', 'Go')])
  },
})

let router: Router
let wrapper: VueWrapper
let ui: ReturnType<typeof useUiStore>

function press(
  key: string,
  target: EventTarget = document.body,
  ctrlKey = true,
  altKey = false,
): KeyboardEvent {
  const event = new KeyboardEvent('keydown', {
    key,
    ctrlKey,
    altKey,
    bubbles: true,
    cancelable: true,
  })
  target.dispatchEvent(event)
  return event
}

beforeEach(async () => {
  const pinia = createPinia()
  setActivePinia(pinia)
  router = createRouter({
    history: createMemoryHistory(),
    routes: ['dashboard', 'bible', 'plans', 'notes', 'presenter'].map((name) => ({
      path: name === 'dashboard' ? '/' : `/${name}`,
      name,
      component: Blank,
    })),
  })
  await router.push('/')
  wrapper = mount(Shell, { global: { plugins: [pinia, router] }, attachTo: document.body })
  ui = useUiStore()
})

afterEach(() => {
  wrapper.unmount()
  document.body.innerHTML = ''
})

describe('global shortcuts', () => {
  it('Ctrl+K opens the palette and Escape closes it, both suppressing the default', () => {
    expect(press('k').defaultPrevented).toBe(true)
    expect(ui.commandPaletteOpen).toBe(true)
    expect(press('Escape', document.body, false).defaultPrevented).toBe(true)
    expect(ui.commandPaletteOpen).toBe(false)
  })

  it('leaves Escape alone while the palette is closed', () => {
    expect(press('Escape', document.body, false).defaultPrevented).toBe(false)
  })

  it('Ctrl+\\ toggles the sidebar', () => {
    press('\\')
    expect(ui.sidebarCollapsed).toBe(true)
    press('\\')
    expect(ui.sidebarCollapsed).toBe(false)
  })

  it.each([
    ['1', '/'],
    ['3', '/plans'],
    ['5', '/presenter'],
  ])('Ctrl+%s goes to %s', async (digit, path) => {
    await router.push('/bible')
    press(digit, wrapper.get('button').element)
    await flushPromises()
    expect(router.currentRoute.value.path).toBe(path)
  })

  it('Ctrl+2 typed in a text field neither navigates nor suppresses the key', async () => {
    const event = press('2', wrapper.get('input').element)
    await flushPromises()
    expect(router.currentRoute.value.path).toBe('/')
    expect(event.defaultPrevented).toBe(false)
  })

  it('leaves AltGr presses (Ctrl+Alt) to the text they type', async () => {
    for (const key of ['k', '\\', '2']) {
      expect(press(key, document.body, true, true).defaultPrevented).toBe(false)
    }
    await flushPromises()
    expect(ui.commandPaletteOpen).toBe(false)
    expect(ui.sidebarCollapsed).toBe(false)
    expect(router.currentRoute.value.path).toBe('/')
  })

  it('stops listening when the shell unmounts', () => {
    wrapper.unmount()
    press('k')
    expect(ui.commandPaletteOpen).toBe(false)
    wrapper = mount(Blank)
  })
})
