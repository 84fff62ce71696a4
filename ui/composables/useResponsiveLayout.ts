import { storeToRefs } from 'pinia'
import { onBeforeUnmount, onMounted, readonly } from 'vue'
import { useWindowLayoutStore } from '@/stores/windowLayout.store'

/** The window's width flags, measured while the calling component is mounted. */
export function useResponsiveLayout() {
  const layout = useWindowLayoutStore()
  const { isNarrow, isCompact } = storeToRefs(layout)
  onMounted(layout.addUser)
  onBeforeUnmount(layout.removeUser)
  return {
    isNarrow: readonly(isNarrow),
    isCompact: readonly(isCompact),
    rememberUserToggle: layout.rememberUserToggle,
  }
}
