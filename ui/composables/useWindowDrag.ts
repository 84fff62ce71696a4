import { invoke, isDesktopShell } from '@/shell'

// Controls inside a drag region keep their own clicks.
const NO_DRAG_SELECTOR = 'button, a, input, textarea, select, [role="button"], [data-no-drag]'

/**
 * A mousedown handler that lets the user move the desktop window by a custom title bar.
 * Outside the desktop shell, and on controls inside the region, it does nothing.
 */
export function useWindowDrag() {
  function onDragRegionMousedown(event: MouseEvent): void {
    if (!isDesktopShell || event.button !== 0) return
    if (event.target instanceof Element && event.target.closest(NO_DRAG_SELECTOR)) return
    event.preventDefault()
    invoke('start_window_drag').catch((error: unknown) => {
      console.warn('Window drag failed:', error)
    })
  }
  return { isDesktopShell, onDragRegionMousedown }
}
