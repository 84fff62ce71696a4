import { storeToRefs } from 'pinia'
import { computed, readonly } from 'vue'
import { useNotificationPanelStore } from '@/stores/notificationPanel.store'

/** The window's notification panel as bells and the panel see it: read-only state, two operations. */
export function useNotificationPanel() {
  const store = useNotificationPanelStore()
  const { isOpen, anchor, anchorElement } = storeToRefs(store)
  return {
    isOpen: readonly(isOpen),
    anchor: readonly(anchor),
    anchorElement: computed(() => anchorElement.value),
    toggle: store.toggle,
    close: store.close,
  }
}
