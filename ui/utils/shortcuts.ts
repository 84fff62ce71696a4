/** The window-wide keyboard shortcuts of the application shell, as pure key → action rules. */
import { SCREENS } from '@/router/screens'

export type ShortcutAction =
  | { kind: 'open-palette' }
  | { kind: 'toggle-sidebar' }
  | { kind: 'close-palette' }
  | { kind: 'navigate'; route: string }

/** Modifier + digit opens the screen that the registry gives that digit. */
export const DIGIT_ROUTES: ReadonlyMap<string, string> = new Map(
  SCREENS.flatMap((screen) => (screen.shortcut ? [[screen.shortcut, screen.name] as const] : [])),
)

export interface ShortcutKey {
  key: string
  ctrlKey: boolean
  metaKey: boolean
  /** Alt, or AltGr, which many keyboards report as Ctrl+Alt. */
  altKey: boolean
  /** True when the key goes to a text input or text area. */
  typingInField: boolean
}

export function shortcutFor(press: ShortcutKey): ShortcutAction | null {
  // AltGr types characters such as the backslash on many layouts; it is never a shortcut.
  if (press.altKey) return null
  if (press.key === 'Escape') return { kind: 'close-palette' }
  if (!press.ctrlKey && !press.metaKey) return null
  const key = press.key.toLowerCase()
  if (key === 'k') return { kind: 'open-palette' }
  if (key === '\\') return { kind: 'toggle-sidebar' }
  const digitRoute = DIGIT_ROUTES.get(key)
  if (digitRoute !== undefined && !press.typingInField) {
    return { kind: 'navigate', route: digitRoute }
  }
  return null
}

const TEXT_INPUT_TYPES = new Set([
  'text',
  'search',
  'email',
  'password',
  'url',
  'tel',
  'number',
  'date',
  'datetime-local',
  'month',
  'time',
  'week',
])

/** Text inputs and text areas; buttons, checkboxes and the like are not typing targets. */
export function isTextEntryElement(target: EventTarget | null): boolean {
  if (target instanceof HTMLTextAreaElement) return true
  if (target instanceof HTMLInputElement) return TEXT_INPUT_TYPES.has(target.type)
  return target instanceof HTMLElement && target.isContentEditable === true
}
