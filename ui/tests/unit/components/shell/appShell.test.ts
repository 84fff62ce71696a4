import { afterEach, describe, expect, it } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { createMemoryHistory, createRouter } from 'vue-router'
import KAppShell from '@/components/shell/KAppShell.vue'
import { useNotificationPanel } from '@/composables/useNotificationPanel'
import { SCREENS } from '@/router/screens'
import { useUiStore } from '@/stores/ui.store'
import { Blank } from '../../support/blankScreen'

afterEach(() => {
  document.body.innerHTML = ''
})

describe('application shell', () => {
  it('closes the command palette and the notifications panel when it unmounts', async () => {
    const pinia = createPinia()
    setActivePinia(pinia)
    const router = createRouter({
      history: createMemoryHistory(),
      routes: SCREENS.map(({ name, path }) => ({ name, path, component: Blank })),
    })
    await router.push('/')
    const wrapper = mount(KAppShell, {
      global: { plugins: [pinia, router] },
      attachTo: document.body,
    })
    const ui = useUiStore()
    const notifications = useNotificationPanel()
    ui.openCommandPalette()
    notifications.toggle(null)
    await flushPromises()
    expect(document.body.querySelector('[aria-label="Command palette"]')).not.toBeNull()

    wrapper.unmount()
    expect({ palette: ui.commandPaletteOpen, panel: notifications.isOpen.value }).toEqual({
      palette: false,
      panel: false,
    })
  })
})
