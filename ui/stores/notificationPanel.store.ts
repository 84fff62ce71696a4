import { defineStore } from 'pinia'
import { ref, shallowRef } from 'vue'
import type { AnchorRect } from '@/utils/placement'

function rectOf(element: HTMLElement): AnchorRect {
  const { top, left, right, bottom } = element.getBoundingClientRect()
  return { top, left, right, bottom }
}

/** One notification panel per window, opened by whichever bell was clicked. */
export const useNotificationPanelStore = defineStore('notificationPanel', () => {
  const isOpen = ref(false)
  const anchor = ref<AnchorRect | null>(null)
  const anchorElement = shallowRef<HTMLElement | null>(null)

  /** Opens the panel at the given bell, or closes it when it is already open. */
  function toggle(bell: HTMLElement | null): void {
    if (isOpen.value) {
      close()
      return
    }
    anchorElement.value = bell
    anchor.value = bell ? rectOf(bell) : null
    isOpen.value = true
  }

  function close(): void {
    isOpen.value = false
    anchorElement.value = null
  }

  return { isOpen, anchor, anchorElement, toggle, close }
})
