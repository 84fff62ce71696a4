/** Book references typed by people: "John 3:16", "ps 23", "1 john 4". */

export interface ReferenceBook {
  shortName: string
  longName: string
  chapters: number
}

export interface BibleReference {
  book: string
  chapter: number
  /** Present for a verse reference, absent for a whole chapter. */
  verse?: number
}

const BOOK_ALIASES: Readonly<Record<string, string>> = {
  psalm: 'PSA',
  psalms: 'PSA',
  ps: 'PSA',
  songofsolomon: 'SNG',
  songofsongs: 'SNG',
  canticles: 'SNG',
}

const MAX_CODE_LENGTH = 4
const VERSE_FORM = /^(.+)\s(\d{1,3})\s*:\s*(\d{1,3})\s*$/
const CHAPTER_FORM = /^(.+)\s(\d{1,3})\s*$/

/** Lower case with everything but a–z and 0–9 removed. */
export const normalizeBookName = (text: string): string =>
  text.toLowerCase().replace(/[^a-z0-9]/g, '')

function matchesName(book: ReferenceBook, wanted: string): boolean {
  const name = normalizeBookName(book.longName)
  return (
    name === wanted ||
    name.startsWith(wanted) ||
    wanted.startsWith(name) ||
    normalizeBookName(book.shortName) === wanted
  )
}

/** The code of the book a name means, against the given list in its order; null if none. */
export function resolveBookCode(text: string, books: readonly ReferenceBook[]): string | null {
  const trimmed = text.trim()
  if (!trimmed) return null
  const codes = new Set(books.map((book) => book.shortName))
  const asCode = trimmed.toUpperCase().replace(/[^A-Z0-9]/g, '')
  if (asCode.length <= MAX_CODE_LENGTH && codes.has(asCode)) return asCode

  const wanted = normalizeBookName(trimmed)
  // Punctuation alone would otherwise be a prefix of every name.
  if (!wanted) return null
  const alias = BOOK_ALIASES[wanted]
  if (alias !== undefined && codes.has(alias)) return alias
  return books.find((book) => matchesName(book, wanted))?.shortName ?? null
}

function bookAndChapter(
  name: string,
  chapterText: string,
  books: readonly ReferenceBook[],
): { book: string; chapter: number } | null {
  const code = resolveBookCode(name, books)
  if (code === null) return null
  const chapter = Number(chapterText)
  const book = books.find((candidate) => candidate.shortName === code)
  if (chapter < 1 || (book && chapter > book.chapters)) return null
  return { book: code, chapter }
}

/** A verse or chapter reference, or null when the text is not one. */
export function parseReference(
  text: string,
  books: readonly ReferenceBook[],
): BibleReference | null {
  const trimmed = text.trim()
  if (!trimmed || books.length === 0) return null

  const verseMatch = VERSE_FORM.exec(trimmed)
  if (verseMatch) {
    const found = bookAndChapter(verseMatch[1]!, verseMatch[2]!, books)
    return found && { ...found, verse: Number(verseMatch[3]) }
  }
  if (trimmed.includes(':')) return null
  const chapterMatch = CHAPTER_FORM.exec(trimmed)
  return chapterMatch ? bookAndChapter(chapterMatch[1]!, chapterMatch[2]!, books) : null
}
