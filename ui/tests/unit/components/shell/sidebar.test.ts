import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { createMemoryHistory, createRouter } from 'vue-router'
import KSidebar from '@/components/shell/KSidebar.vue'
import type { User, UserRole } from '@/services/user'
import { useAuthStore } from '@/stores/auth.store'
import { useUiStore } from '@/stores/ui.store'
import { memberUser } from '../../support/fixtures'
import { Blank } from '../../support/blankScreen'

const SCREENS = ['calendar', 'bible', 'notes', 'presenter', 'community', 'settings', 'admin']

async function mountSidebar(options: { role?: UserRole; path?: string; activePlanCount?: number }) {
  const pinia = createPinia()
  setActivePinia(pinia)
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      {
        path: '/',
        component: Blank,
        children: [
          { path: '', name: 'dashboard', component: Blank },
          { path: 'plans', name: 'plans', component: Blank },
          { path: 'plans/:id', name: 'plan-detail', component: Blank },
          ...SCREENS.map((name) => ({ path: name, name, component: Blank })),
        ],
      },
      { path: '/login', name: 'login', component: Blank },
    ],
  })
  await router.push(options.path ?? '/')
  const user: User = { ...memberUser, role: options.role ?? 'Member' }
  useAuthStore().$patch({ user })
  const wrapper = mount(KSidebar, {
    props: { activePlanCount: options.activePlanCount ?? 0 },
    global: { plugins: [pinia, router] },
    attachTo: document.body,
  })
  await flushPromises()
  return { wrapper, router, ui: useUiStore() }
}

const groupLabels = (wrapper: Awaited<ReturnType<typeof mountSidebar>>['wrapper']) =>
  wrapper.findAll('[role="group"]').map((group) => group.attributes('aria-label'))

// A wide window, so the responsive rules leave the sidebar expanded.
beforeEach(() => {
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: 1400 })
})

afterEach(() => {
  document.body.innerHTML = ''
})

describe('sidebar', () => {
  it.each([
    ['Pastor', ['Study', 'Scripture', 'Sunday']],
    ['Admin', ['Study', 'Scripture', 'Sunday', 'Admin']],
  ] as const)('for a %s shows the groups %j', async (role, groups) => {
    const { wrapper } = await mountSidebar({ role })
    expect(groupLabels(wrapper)).toEqual(groups)
    wrapper.unmount()
  })

  it.each([
    [0, false],
    [2, true],
  ])('with %d active plans the Plans badge shows: %s', async (count, shown) => {
    const { wrapper } = await mountSidebar({ activePlanCount: count })
    const plans = wrapper.findAll('a').find((link) => link.text().startsWith('Plans'))
    expect(plans?.find('.k-sidebar-item__badge').exists()).toBe(shown)
    wrapper.unmount()
  })

  it('marks the item of the current route, or of its parent route, as the current page', async () => {
    const { wrapper, router } = await mountSidebar({ path: '/bible' })
    const current = () => wrapper.findAll('[aria-current="page"]').map((link) => link.text())
    expect(current()).toEqual(['Bible'])
    await router.push('/plans/42')
    expect(current()).toEqual([])
    wrapper.unmount()
  })

  it('collapses to icons with the "Expand sidebar" button and labelled search', async () => {
    const { wrapper, ui } = await mountSidebar({})
    await wrapper.get('[aria-label="Collapse sidebar"]').trigger('click')
    expect(ui.sidebarCollapsed).toBe(true)
    expect(wrapper.find('[aria-label="Expand sidebar"]').exists()).toBe(true)
    expect(wrapper.find('[role="group"] p').exists()).toBe(false)
    expect(wrapper.get('[aria-label="Bible"]').text()).toBe('')
    expect(wrapper.find('[aria-label="Search (Ctrl+K)"]').exists()).toBe(true)
    await wrapper.get('[aria-label="Search (Ctrl+K)"]').trigger('click')
    expect(ui.commandPaletteOpen).toBe(true)
    wrapper.unmount()
  })

  it("opens the user's menu with Profile, Settings and Sign out", async () => {
    const { wrapper } = await mountSidebar({})
    const chip = wrapper.get('[aria-haspopup="menu"]')
    expect(chip.text()).toContain('Ruth')
    expect(chip.text()).toContain('ruth@example.org')
    await chip.trigger('click')
    // The menu is placed on the body so the sidebar cannot clip it.
    const items = [...document.body.querySelectorAll<HTMLElement>('[role="menuitem"]')]
    expect(items.map((item) => item.textContent?.trim())).toEqual([
      'Profile',
      'Settings',
      'Sign out',
    ])
    expect(items.map((item) => item.getAttribute('href'))).toEqual(['/settings', '/settings', null])
    expect(items[2]?.classList).toContain('k-dropdown-item--danger')
    wrapper.unmount()
  })
})
