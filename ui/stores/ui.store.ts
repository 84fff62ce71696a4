import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { readStorage, writeStorage } from '@/storage'

export type Theme = 'light' | 'dark' | 'system'
export type ResolvedTheme = 'light' | 'dark'

const THEME_KEY = 'kovalin:theme'
const THEMES: readonly Theme[] = ['light', 'dark', 'system']
const DARK_SCHEME_QUERY = '(prefers-color-scheme: dark)'

/** Exactly one of the three names; anything else (other letter case included) is "system". */
export function parseTheme(value: string | null): Theme {
  return THEMES.find((theme) => theme === value) ?? 'system'
}

function darkSchemeQuery(): MediaQueryList | null {
  return typeof window.matchMedia === 'function' ? window.matchMedia(DARK_SCHEME_QUERY) : null
}

function applyTheme(resolved: ResolvedTheme): void {
  document.documentElement.classList.toggle('dark', resolved === 'dark')
}

export const useUiStore = defineStore('ui', () => {
  const theme = ref<Theme>(parseTheme(readStorage(THEME_KEY)))
  const sidebarCollapsed = ref(false)
  const commandPaletteOpen = ref(false)
  /** Set once the user has been told that a setting could not be saved on this device. */
  const storageRefusalTold = ref(false)
  const systemPrefersDark = ref(darkSchemeQuery()?.matches ?? false)
  let followingSystem = false

  const resolvedTheme = computed<ResolvedTheme>(() => {
    if (theme.value !== 'system') return theme.value
    return systemPrefersDark.value ? 'dark' : 'light'
  })

  function setTheme(next: Theme): void {
    theme.value = next
    writeStorage(THEME_KEY, next)
    applyTheme(resolvedTheme.value)
  }

  function initTheme(): void {
    applyTheme(resolvedTheme.value)
    if (followingSystem) return
    const query = darkSchemeQuery()
    if (!query) return
    followingSystem = true
    query.addEventListener('change', (event) => {
      systemPrefersDark.value = event.matches
      if (theme.value === 'system') applyTheme(resolvedTheme.value)
    })
  }

  function toggleSidebar(): void {
    sidebarCollapsed.value = !sidebarCollapsed.value
  }

  function openCommandPalette(): void {
    commandPaletteOpen.value = true
  }

  function closeCommandPalette(): void {
    commandPaletteOpen.value = false
  }

  return {
    theme,
    sidebarCollapsed,
    commandPaletteOpen,
    storageRefusalTold,
    resolvedTheme,
    setTheme,
    initTheme,
    toggleSidebar,
    openCommandPalette,
    closeCommandPalette,
  }
})
