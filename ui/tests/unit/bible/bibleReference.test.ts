import { describe, expect, it } from 'vitest'
import { bookCatalog } from '@/services/bible.service'
import { normalizeBookName, parseReference, resolveBookCode } from '@/utils/bibleReference'

describe('resolving a book name', () => {
  it.each([
    ['jo', 'JOS'],
    ['phil', 'PHP'],
    ['philem', 'PHM'],
    ['1 john', '1JN'],
    ['1John', '1JN'],
    ['song', 'SNG'],
    ['Song of Songs', 'SNG'],
    ['canticles', 'SNG'],
    ['ps', 'PSA'],
    ['Psalm', 'PSA'],
    ['jhn', 'JHN'],
    ['job', 'JOB'],
    ['  Genesis ', 'GEN'],
    ['Johnny', 'JHN'],
    ['nah', 'NAH'],
    ['revelations', 'REV'],
  ])('%j is %s', (name, code) => {
    expect(resolveBookCode(name, bookCatalog)).toBe(code)
  })

  it.each(['', '   ', '...', 'xyz', 'hezekiah'])('%j matches no book', (name) => {
    expect(resolveBookCode(name, bookCatalog)).toBeNull()
  })

  it('resolves only against the books it is given, in their order', () => {
    const onlyJohn = [{ shortName: 'JHN', longName: 'John', chapters: 21 }]
    expect(resolveBookCode('jo', onlyJohn)).toBe('JHN')
    expect(resolveBookCode('ps', onlyJohn)).toBeNull()
    expect(resolveBookCode('GEN', onlyJohn)).toBeNull()
  })

  it('normalises by lower-casing and keeping letters and digits', () => {
    expect(normalizeBookName('1 Corinthians — Ch.')).toBe('1corinthiansch')
  })
})

describe('parsing a reference', () => {
  it.each([
    ['John 3:16', { book: 'JHN', chapter: 3, verse: 16 }],
    ['john 3 : 16 ', { book: 'JHN', chapter: 3, verse: 16 }],
    ['Psalm 23', { book: 'PSA', chapter: 23 }],
    ['ps 23', { book: 'PSA', chapter: 23 }],
    ['1 john 4', { book: '1JN', chapter: 4 }],
    ['song 2:4', { book: 'SNG', chapter: 2, verse: 4 }],
    ['Jude 1:999', { book: 'JUD', chapter: 1, verse: 999 }],
    ['Psalms 150', { book: 'PSA', chapter: 150 }],
  ])('%j is %j', (text, reference) => {
    expect(parseReference(text, bookCatalog)).toEqual(reference)
  })

  it.each([
    ['John 22', 'John has 21 chapters'],
    ['John 22:1', 'beyond the last chapter'],
    ['John 0', 'no chapter 0'],
    ['Psalms 151', 'beyond the last psalm'],
    ['light', 'no number'],
    ['John3:16', 'no space before the chapter'],
    ['John 3:', 'a colon without a verse'],
    ['John 1234', 'more than three digits'],
    ['xyz 3:16', 'an unknown book'],
    ['   ', 'empty text'],
  ])('%j is not a reference (%s)', (text) => {
    expect(parseReference(text, bookCatalog)).toBeNull()
  })

  it('is never a reference without books', () => {
    expect(parseReference('John 3:16', [])).toBeNull()
  })
})
