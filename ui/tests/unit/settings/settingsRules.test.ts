import { describe, expect, it } from 'vitest'
import { matchingPackSongs } from '@/utils/languagePackCards'
import { passwordChangeProblem } from '@/utils/passwordChange'
import type { SongIndexEntry } from '@/utils/songPackFiles'

describe('password change rules, first broken rule wins', () => {
  const valid = { currentPassword: 'Old-pass-1', newPassword: 'Harvest2026', confirmPassword: '' }
  valid.confirmPassword = valid.newPassword

  it.each([
    [
      'an empty current password, others valid',
      { currentPassword: '' },
      'Please fill in every field.',
    ],
    ['an empty confirmation', { confirmPassword: '' }, 'Please fill in every field.'],
    [
      'seven characters',
      { newPassword: 'Abcdef1', confirmPassword: 'Abcdef1' },
      'New password must be at least 8 characters.',
    ],
    [
      'eight lower-case letters',
      { newPassword: 'harvests', confirmPassword: 'harvests' },
      'Password must contain uppercase, lowercase, and a digit.',
    ],
    [
      'no digit',
      { newPassword: 'HarvestTime', confirmPassword: 'HarvestTime' },
      'Password must contain uppercase, lowercase, and a digit.',
    ],
    [
      'a short password that also mismatches',
      { newPassword: 'Ab1', confirmPassword: 'Xy2' },
      'New password must be at least 8 characters.',
    ],
    [
      'a valid password with a different confirmation',
      { confirmPassword: 'Harvest2027' },
      'New password and confirmation do not match.',
    ],
    ['every rule kept', {}, null],
  ])('%s', (_case, changes, problem) => {
    expect(passwordChangeProblem({ ...valid, ...changes })).toBe(problem)
  })
})

describe('songs listed for a ready pack', () => {
  const songs: SongIndexEntry[] = Array.from({ length: 200 }, (_, index) => ({
    id: `lang-tamil-${index}`,
    title: index < 150 ? `Grace song ${index}` : `Praise ${index}`,
    nativeTitle: index === 199 ? 'கிருபை' : '',
    language: 'Tamil',
    filePath: `txt/${index}.txt`,
  }))

  it.each([
    ['no search lists the first 60', '', 60, 'lang-tamil-0'],
    ['spaces count as no search', '   ', 60, 'lang-tamil-0'],
    ['150 matches are cut to 100', 'GRACE', 100, 'lang-tamil-0'],
    ['the search is trimmed', '  praise 188 ', 1, 'lang-tamil-188'],
    ['native titles match too', 'கிருபை', 1, 'lang-tamil-199'],
    ['nothing matches', 'hosanna', 0, undefined],
  ])('%s', (_case, search, count, firstId) => {
    const shown = matchingPackSongs(songs, search)
    expect(shown).toHaveLength(count)
    expect(shown[0]?.id).toBe(firstId)
  })
})
