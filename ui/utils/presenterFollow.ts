import { bookCatalog, catalogBook } from '@/services/bibleCatalog'
import { resolveBookCode } from './bibleReference'

/** A verse the presenter shows live, as the Bible reader opens it. */
export interface LiveVerse {
  book: string
  chapter: number
  verse: number
}

/**
 * The live verse a presenter pushed: "JHN.3.16", or "John.3.16" when the presenter's chapter
 * came from the web text service. Null for anything else the hub passes on (a song or notation
 * slide, an unknown book, a chapter the book does not have).
 */
export function parseLiveVerse(verseRef: unknown): LiveVerse | null {
  if (typeof verseRef !== 'string') return null
  const match = /^(.+)\.(\d{1,3})\.(\d{1,3})$/.exec(verseRef)
  if (!match) return null
  const code = resolveBookCode(match[1]!, bookCatalog)
  const book = code === null ? undefined : catalogBook(code)
  const chapter = Number(match[2])
  const verse = Number(match[3])
  if (!book || chapter < 1 || chapter > book.chapters || verse < 1) return null
  return { book: book.shortName, chapter, verse }
}

/** The plans whose presenter one can follow: the active ones among the user's own and joined. */
export function followablePlans<P extends { status: string }>(plans: readonly P[]): P[] {
  return plans.filter((plan) => plan.status === 'Active')
}
