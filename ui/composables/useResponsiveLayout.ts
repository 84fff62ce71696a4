import { onBeforeUnmount, onMounted, readonly, ref } from 'vue'
import { useUiStore } from '@/stores/ui.store'

const NARROW_BELOW_PX = 1100
const COMPACT_BELOW_PX = 1280

// Shared by every user in the window, like the sidebar they steer.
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

/**
 * Window-width flags for layouts, and the sidebar's automatic collapse on narrow windows.
 * Measures when a user mounts and on every resize while at least one user is mounted.
 */
export function useResponsiveLayout() {
  onMounted(() => {
    mountedUsers += 1
    if (mountedUsers === 1) window.addEventListener('resize', measure)
    measure()
  })
  onBeforeUnmount(() => {
    mountedUsers -= 1
    if (mountedUsers === 0) window.removeEventListener('resize', measure)
  })
  return { isNarrow: readonly(isNarrow), isCompact: readonly(isCompact), rememberUserToggle }
}
