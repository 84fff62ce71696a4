import { onBeforeUnmount, watch, type Ref } from 'vue'
import { createFocusTrap, type FocusTrap } from 'focus-trap'

export interface FocusTrapOptions {
  /** Where focus goes on opening when nothing inside has taken it; else the container. */
  initialFocus?: () => HTMLElement | null | undefined
}

/**
 * While `active` holds and the container is rendered, keyboard focus stays inside it:
 * focus moves in on opening, Tab and Shift+Tab cycle inside, and on closing (or unmount)
 * focus returns to the element that had it before opening. Escape and outside presses are
 * left to the component, which decides whether to close. The container needs tabindex -1
 * so it can hold focus itself when it has nothing focusable.
 */
export function useFocusTrap(
  container: Readonly<Ref<HTMLElement | null | undefined>>,
  active: () => boolean,
  options: FocusTrapOptions = {},
): void {
  let trap: FocusTrap | null = null
  let opener: Element | null = null

  // Taken the moment the state flips, before an autofocusing child can move focus.
  watch(
    active,
    (isActive) => {
      if (isActive) opener = document.activeElement
    },
    { flush: 'sync', immediate: true },
  )

  function trapFocus(element: HTMLElement): void {
    const returnTo = opener
    trap = createFocusTrap(element, {
      initialFocus: false,
      fallbackFocus: element,
      escapeDeactivates: false,
      allowOutsideClick: true,
      setReturnFocus: () =>
        returnTo instanceof HTMLElement && returnTo.isConnected ? returnTo : false,
    })
    trap.activate()
    if (!element.contains(document.activeElement)) {
      ;(options.initialFocus?.() ?? element).focus()
    }
  }

  function release(): void {
    trap?.deactivate()
    trap = null
  }

  watch(
    [active, container],
    ([isActive, element]) => {
      if (isActive && element) {
        if (trap === null) trapFocus(element)
      } else {
        release()
      }
    },
    { flush: 'post', immediate: true },
  )
  onBeforeUnmount(release)
}
