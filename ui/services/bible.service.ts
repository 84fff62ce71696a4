import { bibleApiBaseUrl } from '@/settings'
import { invoke, isDesktopShell } from '@/shell'
import {
  bookCatalog,
  bookSlugs,
  catalogBook,
  type BibleBook,
  type BibleChapter,
  type BibleVerse,
} from './bibleCatalog'
import { chapterCacheKey, type ChapterCache } from './bibleChapterCache'

export { bookCatalog, bookSlugs, type BibleBook, type BibleChapter, type BibleVerse }

const DEFAULT_TRANSLATION = 'KJV'

/** Runs a native command inside the desktop shell; outside it, or on any failure, nothing. */
async function askNative<T>(command: () => Promise<T>): Promise<T | null> {
  if (!isDesktopShell) return null
  try {
    return await command()
  } catch {
    // A local failure only means the web service answers instead.
    return null
  }
}

function nonEmptyArray<T>(value: T[] | null): value is T[] {
  return Array.isArray(value) && value.length > 0
}

function slugOf(book: string): string {
  const slug = bookSlugs[book.toUpperCase()]
  if (slug === undefined) throw new Error(`Unknown book: ${book}`)
  return slug
}

function webServiceHostName(): string {
  try {
    return new URL(bibleApiBaseUrl).hostname
  } catch {
    return bibleApiBaseUrl
  }
}

const textOf = (value: unknown): string => (typeof value === 'string' ? value : '')

function toVerse(raw: unknown): BibleVerse {
  const record = (typeof raw === 'object' && raw !== null ? raw : {}) as Record<string, unknown>
  return {
    book: textOf(record.book_name),
    chapter: Number(record.chapter),
    verse: Number(record.verse),
    text: textOf(record.text).trim(),
  }
}

/** GET {base}/{passage}?translation={code}; only the reply's `verses` array is read. */
async function fetchPassage(
  passage: string,
  translation: string,
  signal?: AbortSignal,
): Promise<BibleVerse[]> {
  const code = encodeURIComponent(translation.toLowerCase())
  const response = await fetch(`${bibleApiBaseUrl}/${passage}?translation=${code}`, { signal })
  if (!response.ok) throw new Error(`${webServiceHostName()} error ${response.status}`)
  const reply = (await response.json()) as { verses?: unknown }
  return Array.isArray(reply?.verses) ? reply.verses.map(toVerse) : []
}

export async function getBooks(): Promise<BibleBook[]> {
  const books = await askNative(() => invoke('get_book_list'))
  if (nonEmptyArray(books)) return books
  return bookCatalog.map((book) => ({ ...book }))
}

/** A chapter from the local database, else from the web service through `cache` when given. */
export async function getChapter(
  book: string,
  chapter: number,
  translation = DEFAULT_TRANSLATION,
  signal?: AbortSignal,
  cache?: ChapterCache,
): Promise<BibleChapter> {
  const code = translation.toUpperCase()
  const local = await askNative(() => invoke('get_chapter', { book, chapter, translation: code }))
  if (nonEmptyArray(local)) return { book, chapter, verses: local }

  const slug = slugOf(book)
  const key = chapterCacheKey(book, chapter, code)
  const cached = cache?.get(key)
  if (cached) return cached

  const isOneChapterBook = catalogBook(book.toUpperCase())?.chapters === 1
  const passage = isOneChapterBook ? slug : `${slug}+${chapter}`
  const fetched: BibleChapter = { book, chapter, verses: await fetchPassage(passage, code, signal) }
  cache?.set(key, fetched)
  return fetched
}

export async function getVerse(
  book: string,
  chapter: number,
  verse: number,
  translation = DEFAULT_TRANSLATION,
  signal?: AbortSignal,
): Promise<BibleVerse> {
  const code = translation.toUpperCase()
  const local = await askNative(() =>
    invoke('get_verse', { book, chapter, verse, translation: code }),
  )
  if (typeof local === 'object' && local !== null && !Array.isArray(local)) return local

  const verses = await fetchPassage(`${slugOf(book)}+${chapter}:${verse}`, code, signal)
  const [first] = verses
  if (!first) throw new Error(`Verse not found: ${book} ${chapter}:${verse}`)
  return first
}

/** Text search exists only in the local database; elsewhere it finds nothing. */
export async function search(
  query: string,
  translation = DEFAULT_TRANSLATION,
): Promise<BibleVerse[]> {
  const found = await askNative(() =>
    invoke('search_verses', { query, translation: translation.toUpperCase() }),
  )
  return nonEmptyArray(found) ? found : []
}

export const bibleService = { getBooks, getChapter, getVerse, search }
