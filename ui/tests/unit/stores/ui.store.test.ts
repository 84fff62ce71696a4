import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { parseTheme, useUiStore } from '@/stores/ui.store'

/** A controllable operating-system colour-scheme preference. */
function systemScheme(prefersDark: boolean) {
  const listeners: ((event: { matches: boolean }) => void)[] = []
  const query = {
    matches: prefersDark,
    addEventListener: (_type: string, listener: (event: { matches: boolean }) => void) =>
      listeners.push(listener),
  }
  // jsdom has no matchMedia of its own.
  vi.stubGlobal('matchMedia', () => query)
  return {
    change(dark: boolean) {
      query.matches = dark
      listeners.forEach((listener) => listener({ matches: dark }))
    },
  }
}

const isDark = () => document.documentElement.classList.contains('dark')

beforeEach(() => {
  localStorage.clear()
  document.documentElement.className = ''
  setActivePinia(createPinia())
})

describe('theme', () => {
  it.each([
    ['light', 'light'],
    ['dark', 'dark'],
    ['system', 'system'],
    ['Dark', 'system'],
    ['LIGHT', 'system'],
    ['blue', 'system'],
    [null, 'system'],
  ])('stored %j starts as %s', (stored, theme) => {
    expect(parseTheme(stored)).toBe(theme)
  })

  it('reads the stored theme at start and applies it on initTheme', () => {
    systemScheme(false)
    localStorage.setItem('kovalin:theme', 'dark')
    const ui = useUiStore()
    ui.initTheme()
    expect(ui.theme).toBe('dark')
    expect(isDark()).toBe(true)
  })

  it('setTheme stores the choice and switches the dark class', () => {
    systemScheme(true)
    const ui = useUiStore()
    ui.setTheme('light')
    expect(localStorage.getItem('kovalin:theme')).toBe('light')
    expect(isDark()).toBe(false)
    ui.setTheme('system')
    expect(ui.resolvedTheme).toBe('dark')
    expect(isDark()).toBe(true)
  })

  it('under "system" follows the operating system; a fixed theme ignores it', () => {
    const scheme = systemScheme(false)
    const ui = useUiStore()
    ui.initTheme()
    expect(isDark()).toBe(false)
    scheme.change(true)
    expect(isDark()).toBe(true)
    ui.setTheme('light')
    scheme.change(false)
    scheme.change(true)
    expect(isDark()).toBe(false)
  })
})

describe('panels', () => {
  it('toggles the sidebar and opens and closes the command palette', () => {
    const ui = useUiStore()
    expect([ui.sidebarCollapsed, ui.commandPaletteOpen]).toEqual([false, false])
    ui.toggleSidebar()
    ui.openCommandPalette()
    expect([ui.sidebarCollapsed, ui.commandPaletteOpen]).toEqual([true, true])
    ui.toggleSidebar()
    ui.closeCommandPalette()
    expect([ui.sidebarCollapsed, ui.commandPaletteOpen]).toEqual([false, false])
  })
})
