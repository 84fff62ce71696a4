import { describe, expect, it } from 'vitest'
import { isTextEntryElement, shortcutFor, type ShortcutKey } from '@/utils/shortcuts'

const press = (key: string, changes: Partial<ShortcutKey> = {}): ShortcutKey => ({
  key,
  ctrlKey: true,
  metaKey: false,
  altKey: false,
  typingInField: false,
  ...changes,
})

describe('shell shortcuts', () => {
  it.each([
    ['Ctrl+K', press('k'), { kind: 'open-palette' }],
    ['Ctrl+Shift+K', press('K'), { kind: 'open-palette' }],
    ['⌘K', press('k', { ctrlKey: false, metaKey: true }), { kind: 'open-palette' }],
    ['Ctrl+K in a text field', press('k', { typingInField: true }), { kind: 'open-palette' }],
    ['Ctrl+\\', press('\\'), { kind: 'toggle-sidebar' }],
    ['Escape', press('Escape', { ctrlKey: false }), { kind: 'close-palette' }],
    ['Ctrl+1', press('1'), { kind: 'navigate', route: 'dashboard' }],
    ['Ctrl+2', press('2'), { kind: 'navigate', route: 'bible' }],
    ['Ctrl+3', press('3'), { kind: 'navigate', route: 'plans' }],
    ['Ctrl+4', press('4'), { kind: 'navigate', route: 'notes' }],
    ['⌘5', press('5', { ctrlKey: false, metaKey: true }), { kind: 'navigate', route: 'presenter' }],
    ['Ctrl+2 in a text field', press('2', { typingInField: true }), null],
    ['Ctrl+6', press('6'), null],
    ['Ctrl+0', press('0'), null],
    ['K alone', press('k', { ctrlKey: false }), null],
    ['2 alone', press('2', { ctrlKey: false }), null],
    // AltGr arrives as Ctrl+Alt: AltGr+K, AltGr+\ and AltGr+2 type characters.
    ['Ctrl+Alt+K', press('k', { altKey: true }), null],
    ['Ctrl+Alt+\\', press('\\', { altKey: true }), null],
    ['Ctrl+Alt+2', press('2', { altKey: true }), null],
    ['⌘⌥K', press('k', { ctrlKey: false, metaKey: true, altKey: true }), null],
  ])('%s', (_case, key, expected) => {
    expect(shortcutFor(key)).toEqual(expected)
  })
})

describe('text entry targets', () => {
  function element(html: string): Element | null {
    document.body.innerHTML = html
    return document.body.firstElementChild
  }

  it.each([
    ['<input type="text">', true],
    ['<input type="email">', true],
    ['<input>', true],
    ['<textarea></textarea>', true],
    ['<input type="checkbox">', false],
    ['<button>Go</button>', false],
    ['<div></div>', false],
  ])('%s is %s', (html, expected) => {
    expect(isTextEntryElement(element(html))).toBe(expected)
  })
})
