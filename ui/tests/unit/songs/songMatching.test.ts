import { describe, expect, it } from 'vitest'
import { duplicateKey, searchIndex, searchSongs } from '@/utils/songMatching'
import type { Song, SongDraft } from '@/utils/songRecords'

const song = (title: string, ...texts: string[]): SongDraft => ({
  title,
  sections: texts.map((text, index) => ({ type: 'verse', label: `Verse ${index + 1}`, text })),
})

describe('the same song twice', () => {
  const original = song('Amazing Grace', 'Amazing grace, how sweet the sound\nThat saved a wretch')
  it.each<[string, SongDraft, boolean]>([
    [
      'case, punctuation and spacing differ',
      song('amazing  grace!', 'AMAZING GRACE how sweet the sound\nThat saved a wretch.'),
      true,
    ],
    [
      'chords, labels and credits differ',
      {
        ...original,
        author: 'John Newton',
        sections: [{ ...original.sections[0]!, label: 'V1', chords: '[G]Amazing grace' }],
      },
      true,
    ],
    ['the title differs', song('Amazing Grace (My Chains)', original.sections[0]!.text), false],
    [
      'a word of the lyrics differs',
      song('Amazing Grace', 'Amazing grace, how sweet the song'),
      false,
    ],
    ['a verse is added', song('Amazing Grace', original.sections[0]!.text, 'Twas grace'), false],
    [
      'words move across sections',
      song('Amazing Grace', 'Amazing grace, how sweet', 'the sound\nThat saved a wretch'),
      false,
    ],
  ])('%s: %s', (_case, other, same) => {
    expect(duplicateKey(other) === duplicateKey(original)).toBe(same)
  })
})

describe('searching the library', () => {
  const library: Song[] = [
    { ...song('Morning Light', 'Rise and sing'), id: 'a', author: 'Ada Brook', ccli: '7012345' },
    { ...song('Nanni', 'നന്ദി നന്ദി'), id: 'b', nativeTitle: 'നന്ദി' },
    { ...song('Evening Hymn', 'Day is done', 'Stars above the sea\nSecond line'), id: 'c' },
  ]
  const index = searchIndex(library)
  it.each<[string, string[]]>([
    ['', ['a', 'b', 'c']],
    ['morning', ['a']],
    ['ADA', ['a']],
    ['7012345', ['a']],
    ['നന്ദി', ['b']],
    ['stars above', ['c']],
    ['hymn day', ['c']],
    ['second line', []],
    ['rise, sing!', ['a']],
  ])('"%s" finds %j', (query, ids) => {
    expect(searchSongs(index, query).map((found) => found.id)).toEqual(ids)
  })
})
