import { computed, readonly, ref, shallowRef } from 'vue'
import type { AnchorRect } from '@/utils/placement'

// One panel per window, opened by whichever bell was clicked.
const isOpen = ref(false)
const anchor = ref<AnchorRect | null>(null)
const anchorElement = shallowRef<HTMLElement | null>(null)

function rectOf(element: HTMLElement): AnchorRect {
  const { top, left, right, bottom } = element.getBoundingClientRect()
  return { top, left, right, bottom }
}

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

export function useNotificationPanel() {
  return {
    isOpen: readonly(isOpen),
    anchor: readonly(anchor),
    anchorElement: computed(() => anchorElement.value),
    toggle,
    close,
  }
}
