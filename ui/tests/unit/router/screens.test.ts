import { describe, expect, it } from 'vitest'
import { createMemoryHistory, createRouter, type RouteMeta } from 'vue-router'
import { routes } from '@/router/routes'
import { SCREENS } from '@/router/screens'
import { PALETTE_ENTRIES } from '@/utils/commandPalette'
import { DIGIT_ROUTES } from '@/utils/shortcuts'
import { sidebarNavigation } from '@/utils/sidebarNavigation'

const router = createRouter({ history: createMemoryHistory(), routes })

/** What the router makes of a route name: its address, title and the flags it inherits. */
function resolved(name: string, params: Record<string, string> = {}) {
  const route = router.resolve({ name, params })
  const flags: RouteMeta = Object.assign({}, ...route.matched.map((record) => record.meta))
  delete flags.title
  return {
    path: route.path,
    title: route.meta.title,
    inShell: route.matched.length === 2,
    flags,
  }
}

describe('the screen registry', () => {
  it.each([
    ['login', '/login', 'Sign in', false, { requiresGuest: true }],
    ['register', '/register', 'Create account', false, { requiresGuest: true }],
    ['dashboard', '/', 'Dashboard', true, { requiresAuth: true }],
    ['calendar', '/calendar', 'Calendar', true, { requiresAuth: true }],
    ['inbox', '/inbox', 'Inbox', true, { requiresAuth: true }],
    ['bible', '/bible', 'Bible', true, { requiresAuth: true, offlineReady: true }],
    ['plans', '/plans', 'Reading plans', true, { requiresAuth: true }],
    ['plan-detail', '/plans/7', 'Reading plan', true, { requiresAuth: true }],
    ['notes', '/notes', 'Notations', true, { requiresAuth: true, offlineReady: true }],
    ['presenter', '/presenter', 'Presenter', true, { requiresAuth: true, offlineReady: true }],
    ['community', '/community', 'Community', true, { requiresAuth: true }],
    ['settings', '/settings', 'Settings', true, { requiresAuth: true }],
    [
      'presenter-display',
      '/presenter-display',
      'Presenter display',
      false,
      { authIsolated: true, offlineReady: true },
    ],
    [
      'stage-display',
      '/stage-display',
      'Stage display',
      false,
      { authIsolated: true, offlineReady: true },
    ],
    ['download', '/download/desktop', 'Kovalin Desktop', false, { authIsolated: true }],
    ['admin', '/admin', 'Admin', false, { requiresAuth: true, requiresAdmin: true }],
  ] as const)(
    'routes %s to %s titled %j (in the shell: %s)',
    (name, path, title, inShell, flags) => {
      const params: Record<string, string> = name === 'plan-detail' ? { id: '7' } : {}
      expect(resolved(name, params)).toEqual({ path, title, inShell, flags })
    },
  )

  it('gives every screen exactly one route, and unknown paths the not-found page', () => {
    const names = router.getRoutes().flatMap((route) => (route.name ? [route.name] : []))
    expect([...names].sort()).toEqual(SCREENS.map((screen) => screen.name).sort())
    expect(router.resolve('/no/such/place').name).toBe('not-found')
  })

  it('hands the plan id to the plan screen as its input', () => {
    const detail = router.getRoutes().find((route) => route.name === 'plan-detail')
    expect(detail?.props).toEqual({ default: true })
  })

  it('derives the palette, the sidebar and the shortcuts from registry entries', () => {
    const withPalette = SCREENS.filter((screen) => screen.palette).map((screen) => screen.name)
    expect(PALETTE_ENTRIES.map((entry) => entry.route)).toEqual(withPalette)
    const withSidebar = SCREENS.filter((screen) => screen.sidebar).map((screen) => screen.name)
    const sidebarRoutes = sidebarNavigation({ isAdmin: true, activePlanCount: 0 }).flatMap(
      (group) => group.items.map((item) => item.route),
    )
    expect(sidebarRoutes).toEqual(withSidebar)
    const withShortcut = SCREENS.flatMap((screen) =>
      screen.shortcut ? [[screen.shortcut, screen.name]] : [],
    )
    expect([...DIGIT_ROUTES]).toEqual(withShortcut)
  })

  it('gives every screen with a shortcut a palette entry, and each digit one screen', () => {
    const withShortcut = SCREENS.filter((screen) => screen.shortcut)
    expect(withShortcut.filter((screen) => !screen.palette)).toEqual([])
    expect(DIGIT_ROUTES.size).toBe(withShortcut.length)
    expect([...DIGIT_ROUTES]).toEqual([
      ['1', 'dashboard'],
      ['2', 'bible'],
      ['3', 'plans'],
      ['4', 'notes'],
      ['5', 'presenter'],
    ])
  })

  it('points every sidebar item, palette entry and shortcut at a route the router knows', () => {
    const targets = [
      ...sidebarNavigation({ isAdmin: true, activePlanCount: 1 }).flatMap((group) =>
        group.items.map((item) => item.route ?? ''),
      ),
      ...PALETTE_ENTRIES.map((entry) => entry.route),
      ...DIGIT_ROUTES.values(),
    ]
    expect(targets.filter((name) => !router.hasRoute(name))).toEqual([])
  })

  it('keeps ids, route names and paths unique', () => {
    const unique = (values: unknown[]) => new Set(values).size === values.length
    expect(unique(SCREENS.map((screen) => screen.name))).toBe(true)
    expect(unique(SCREENS.map((screen) => screen.path))).toBe(true)
    expect(unique(PALETTE_ENTRIES.map((entry) => entry.id))).toBe(true)
  })
})
