import { defineStore } from 'pinia'
import { ref } from 'vue'
import { useUiStore } from './ui.store'

const NARROW_BELOW_PX = 1100
const COMPACT_BELOW_PX = 1280

/**
 * Window-width flags for layouts, and the sidebar's automatic collapse on narrow windows.
 * Measures on every resize while at least one layout user is mounted.
 */
export const useWindowLayoutStore = defineStore('windowLayout', () => {
  const isNarrow = ref(false)
  const isCompact = ref(false)
  let userChoseSidebar = false
  let wasNarrow = false
  let mountedUsers = 0

  function measure(): void {
    const ui = useUiStore()
    const width = window.innerWidth
    isNarrow.value = width < NARROW_BELOW_PX
    isCompact.value = width < COMPACT_BELOW_PX
    if (!userChoseSidebar) {
      if (isNarrow.value && !ui.sidebarCollapsed) ui.toggleSidebar()
      else if (!isNarrow.value && ui.sidebarCollapsed && wasNarrow) ui.toggleSidebar()
    }
    wasNarrow = isNarrow.value
  }

  /** Once the user collapses or expands the sidebar by hand, resizing leaves it alone. */
  function rememberUserToggle(): void {
    userChoseSidebar = true
  }

  function addUser(): void {
    mountedUsers += 1
    if (mountedUsers === 1) window.addEventListener('resize', measure)
    measure()
  }

  function removeUser(): void {
    mountedUsers -= 1
    if (mountedUsers === 0) window.removeEventListener('resize', measure)
  }

  return { isNarrow, isCompact, rememberUserToggle, addUser, removeUser }
})
