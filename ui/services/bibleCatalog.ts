import catalogRows from '../../data/bible-books.json'

/** One book of the canonical 66, in the same shape the native book list answers. */
export interface BibleBook {
  shortName: string
  longName: string
  chapters: number
  testament: 'OT' | 'NT'
}

/** A verse as screens read it; local-database verses also carry `bookShort` and `translation`. */
export interface BibleVerse {
  book: string
  chapter: number
  verse: number
  text: string
}

export interface BibleChapter {
  /** The book code as the request that produced the record passed it. */
  book: string
  chapter: number
  verses: BibleVerse[]
}

interface CatalogRow {
  code: string
  name: string
  chapters: number
  testament: string
}

function toBook(row: CatalogRow): Readonly<BibleBook> {
  if (row.testament !== 'OT' && row.testament !== 'NT') {
    throw new Error(`bible-books.json: ${row.code} has no testament OT or NT`)
  }
  return Object.freeze({
    shortName: row.code,
    longName: row.name,
    chapters: row.chapters,
    testament: row.testament,
  })
}

/** The 66 books in canonical order, from the data file the native host and service share. */
export const bookCatalog: readonly Readonly<BibleBook>[] = Object.freeze(catalogRows.map(toBook))

const catalogByCode = new Map(bookCatalog.map((book) => [book.shortName, book]))

/** The web service's name for each book: lower-case long name with "+" for spaces. */
export const bookSlugs: Readonly<Record<string, string>> = Object.freeze(
  Object.fromEntries(
    bookCatalog.map((book) => [book.shortName, book.longName.toLowerCase().replaceAll(' ', '+')]),
  ),
)

/** The catalogue entry of an upper-case book code. */
export function catalogBook(code: string): Readonly<BibleBook> | undefined {
  return catalogByCode.get(code)
}
