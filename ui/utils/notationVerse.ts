/** The verse form of the notation editor: "JHN.3.16" or "John 3:16". */
import type { BibleBook } from '@/services/bibleCatalog'

export interface VerseRequest {
  book: Readonly<BibleBook>
  chapter: number
  verse: number
}

export const VERSE_FORMAT_MESSAGE = 'Use John 3:16 or JHN.3.16'

const CODE_FORM = /^([1-3]?[A-Za-z]{2,4})\.(\d+)\.(\d+)$/
const NAME_FORM = /^(.+?)\s+(\d+):(\d+)$/

const withoutBlanks = (text: string) => text.replace(/\s+/g, '')

function bookByName(name: string, books: readonly Readonly<BibleBook>[]) {
  const wanted = name.replace(/\s+/g, ' ').trim().toLowerCase()
  return books.find((book) => {
    const longName = book.longName.toLowerCase()
    return (
      longName === wanted ||
      withoutBlanks(longName) === withoutBlanks(wanted) ||
      book.shortName.toLowerCase() === wanted
    )
  })
}

/** The book, chapter and verse a typed reference names, or null. */
export function parseVerseInput(
  text: string,
  books: readonly Readonly<BibleBook>[],
): VerseRequest | null {
  const trimmed = text.trim()
  const code = CODE_FORM.exec(trimmed)
  const named = code ? null : NAME_FORM.exec(trimmed)
  const match = code ?? named
  if (!match) return null
  const book = code
    ? books.find((item) => item.shortName.toUpperCase() === match[1]!.toUpperCase())
    : bookByName(match[1]!, books)
  return book ? { book, chapter: Number(match[2]), verse: Number(match[3]) } : null
}

/** "John 3:16": how a verse block shows its reference. */
export const verseLabel = ({ book, chapter, verse }: VerseRequest): string =>
  `${book.longName} ${chapter}:${verse}`
