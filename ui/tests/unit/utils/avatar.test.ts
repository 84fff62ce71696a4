import { describe, expect, it } from 'vitest'
import { AVATAR_COLORS, avatarColor, avatarInitials } from '@/utils/avatar'

describe('avatar initials', () => {
  it.each([
    ['Ruth Naomi', 'RN'],
    ['ruth  naomi', 'RN'],
    ['  Boaz ', 'B'],
    ['Mary Anne Smith', 'MA'],
    ['', '?'],
    ['   ', '?'],
  ])('%j gives %j', (name, initials) => {
    expect(avatarInitials(name)).toBe(initials)
  })
})

describe('avatar colour', () => {
  it.each([
    ['', 'sky'],
    ['A', AVATAR_COLORS[65 % 8]],
    ['H', AVATAR_COLORS[72 % 8]],
    ['h', AVATAR_COLORS[104 % 8]],
  ])('%j gives %s', (name, color) => {
    expect(avatarColor(name)).toBe(color)
  })

  it('keeps the eight hues in their fixed order', () => {
    expect(AVATAR_COLORS).toEqual([
      'sky',
      'violet',
      'emerald',
      'amber',
      'rose',
      'indigo',
      'teal',
      'fuchsia',
    ])
  })
})
