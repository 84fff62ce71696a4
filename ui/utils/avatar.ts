/** Background hues for avatars without a picture, in the order the colour index picks them. */
export const AVATAR_COLORS = [
  'sky',
  'violet',
  'emerald',
  'amber',
  'rose',
  'indigo',
  'teal',
  'fuchsia',
] as const

export type AvatarColor = (typeof AVATAR_COLORS)[number]

/** First letter of the first two words, upper case; "?" when the name has no words. */
export function avatarInitials(name: string): string {
  const initials = name
    .split(/\s+/)
    .filter((word) => word !== '')
    .map((word) => word.charAt(0))
    .join('')
    .slice(0, 2)
    .toUpperCase()
  return initials === '' ? '?' : initials
}

/** A stable colour per name, from the character code of its first character. */
export function avatarColor(name: string): AvatarColor {
  const code = name === '' ? 0 : name.charCodeAt(0)
  return AVATAR_COLORS[code % AVATAR_COLORS.length] ?? AVATAR_COLORS[0]
}
