import type { BibleChapter } from './bibleCatalog'

export const CHAPTER_CACHE_CAPACITY = 80
export const CHAPTER_CACHE_LIFETIME_MS = 180_000

interface CacheEntry {
  fetchedAt: number
  chapter: BibleChapter
}

/** A new record with new verse records, so neither the cache nor a caller can change the other. */
export function copyChapter(chapter: BibleChapter): BibleChapter {
  return { ...chapter, verses: chapter.verses.map((verse) => ({ ...verse })) }
}

export function chapterCacheKey(book: string, chapter: number, translation: string): string {
  return `${book.toUpperCase()}|${chapter}|${translation.toUpperCase()}`
}

/**
 * Chapters fetched from the web service, first in first out: reading an entry never moves
 * it, so the oldest insertion is evicted even when it was just read.
 */
export class ChapterCache {
  private readonly entries = new Map<string, CacheEntry>()

  constructor(
    private readonly now: () => number = () => Date.now(),
    private readonly capacity = CHAPTER_CACHE_CAPACITY,
    private readonly lifetimeMs = CHAPTER_CACHE_LIFETIME_MS,
  ) {}

  /** A copy of a fresh entry; an expired entry is dropped and nothing is returned. */
  get(key: string): BibleChapter | undefined {
    const entry = this.entries.get(key)
    if (!entry) return undefined
    if (this.now() - entry.fetchedAt > this.lifetimeMs) {
      this.entries.delete(key)
      return undefined
    }
    return copyChapter(entry.chapter)
  }

  set(key: string, chapter: BibleChapter): void {
    // Two overlapping fetches of one chapter store it once, as the newest entry.
    this.entries.delete(key)
    while (this.entries.size >= this.capacity) {
      const oldestKey = this.entries.keys().next().value
      if (oldestKey === undefined) break
      this.entries.delete(oldestKey)
    }
    this.entries.set(key, { fetchedAt: this.now(), chapter: copyChapter(chapter) })
  }
}
