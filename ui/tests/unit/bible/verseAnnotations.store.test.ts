import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it } from 'vitest'
import {
  annotationsKey,
  parseVerseAnnotations,
  useVerseAnnotationsStore,
  verseKey,
} from '@/stores/verseAnnotations.store'

const USER_ID = '3f2b8c1e-9a4d-4e6b-8c2a-1d5e7f9a0b3c'
const GENESIS_1_1 = { book: 'Genesis', chapter: 1, verse: 1, text: 'In the beginning' }

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
})

const storedUnder = (scope: string) =>
  JSON.parse(localStorage.getItem(annotationsKey(scope)) ?? 'null') as unknown

describe('verse annotations', () => {
  it('keys verses by book name, chapter and verse', () => {
    expect(verseKey('1 Samuel', 3, 10)).toBe('1 Samuel.3.10')
    expect(useVerseAnnotationsStore().verseKey('Genesis', 1, 1)).toBe('Genesis.1.1')
  })

  it('starts in the anonymous scope and persists every mark there', () => {
    const marks = useVerseAnnotationsStore()
    marks.setHighlight('Genesis.1.1', 'yellow')
    marks.setNote('Genesis.1.1', '  first words  ')
    marks.saveVerse(GENESIS_1_1)
    expect(storedUnder('anonymous')).toEqual({
      highlights: { 'Genesis.1.1': 'yellow' },
      savedVerses: [GENESIS_1_1],
      notes: { 'Genesis.1.1': '  first words  ' },
    })
  })

  it('saves a verse once and removes it by book, chapter and verse', () => {
    const marks = useVerseAnnotationsStore()
    marks.saveVerse(GENESIS_1_1)
    marks.saveVerse({ ...GENESIS_1_1, text: 'other text' })
    expect(marks.savedVerses).toEqual([GENESIS_1_1])
    marks.removeSavedVerse('Genesis', 1, 1)
    expect(marks.savedVerses).toEqual([])
    expect(storedUnder('anonymous')).toMatchObject({ savedVerses: [] })
  })

  it.each([
    ['an empty colour removes a highlight', 'setHighlight', ''],
    ['a note of only spaces removes the note', 'setNote', '   '],
  ] as const)('%s', (_case, operation, value) => {
    const marks = useVerseAnnotationsStore()
    marks[operation]('Genesis.1.1', 'green')
    marks[operation]('Genesis.1.1', value)
    expect(marks.highlights).toEqual({})
    expect(marks.notes).toEqual({})
    expect(storedUnder('anonymous')).toEqual({ highlights: {}, savedVerses: [], notes: {} })
  })

  it('keeps signed-out marks apart from a user’s marks', () => {
    const marks = useVerseAnnotationsStore()
    marks.setHighlight('Genesis.1.1', 'blue')
    marks.useScope(USER_ID)
    expect(marks.highlights).toEqual({})
    marks.setHighlight('John.3.16', 'pink')

    marks.reset()
    marks.useScope(null)
    expect(marks.highlights).toEqual({ 'Genesis.1.1': 'blue' })
    marks.useScope(USER_ID)
    expect(marks.highlights).toEqual({ 'John.3.16': 'pink' })
    expect(storedUnder(USER_ID)).toMatchObject({ highlights: { 'John.3.16': 'pink' } })
  })

  it('reset empties memory without writing', () => {
    const marks = useVerseAnnotationsStore()
    marks.setNote('Genesis.1.1', 'kept')
    marks.reset()
    expect([marks.highlights, marks.savedVerses, marks.notes]).toEqual([{}, [], {}])
    expect(storedUnder('anonymous')).toMatchObject({ notes: { 'Genesis.1.1': 'kept' } })
  })

  it('reads corrupt JSON as an empty record, which the next change overwrites', () => {
    localStorage.setItem(annotationsKey(USER_ID), '{corrupt')
    const marks = useVerseAnnotationsStore()
    marks.useScope(USER_ID)
    expect([marks.highlights, marks.savedVerses, marks.notes]).toEqual([{}, [], {}])
    marks.setHighlight('Genesis.1.1', 'purple')
    expect(storedUnder(USER_ID)).toEqual({
      highlights: { 'Genesis.1.1': 'purple' },
      savedVerses: [],
      notes: {},
    })
  })

  it.each([
    ['missing fields', { highlights: { 'Genesis.1.1': 'yellow' } }],
    ['fields of the wrong type', { highlights: [], savedVerses: {}, notes: 'x' }],
    [
      'entries of the wrong type',
      { highlights: { a: 1 }, savedVerses: [{ book: 'x' }], notes: { b: null } },
    ],
  ])('reads %s as empty', (_case, record) => {
    const parsed = parseVerseAnnotations(record)
    expect(parsed.savedVerses).toEqual([])
    expect(parsed.notes).toEqual({})
  })
})
