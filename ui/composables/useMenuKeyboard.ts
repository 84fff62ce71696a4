import { watch, type Ref } from 'vue'

const MENU_ITEMS =
  '[role="menuitem"]:not([aria-disabled="true"]):not(:disabled), button:not(:disabled)'

/** The item to focus for a key among `count` items, wrapping at both ends; null for other keys. */
export function menuFocusIndex(key: string, current: number, count: number): number | null {
  if (count === 0) return null
  switch (key) {
    case 'ArrowDown':
      return (current + 1) % count
    case 'ArrowUp':
      return current < 0 ? count - 1 : (current - 1 + count) % count
    case 'Home':
      return 0
    case 'End':
      return count - 1
    default:
      return null
  }
}

/**
 * Keyboard use of a menu: its first item takes focus when it opens, and the arrow keys,
 * Home and End move focus between its enabled items. Bind the returned handler to the
 * menu's keydown.
 */
export function useMenuKeyboard(
  menu: Readonly<Ref<HTMLElement | null | undefined>>,
  open: () => boolean,
): (event: KeyboardEvent) => void {
  const items = () => [...(menu.value?.querySelectorAll<HTMLElement>(MENU_ITEMS) ?? [])]

  watch(
    [open, menu],
    ([isOpen, element]) => {
      if (isOpen && element && !element.contains(document.activeElement)) items()[0]?.focus()
    },
    { flush: 'post' },
  )

  return (event: KeyboardEvent) => {
    const all = items()
    const current = all.findIndex((item) => item === document.activeElement)
    const next = menuFocusIndex(event.key, current, all.length)
    if (next === null) return
    event.preventDefault()
    all[next]?.focus()
  }
}
