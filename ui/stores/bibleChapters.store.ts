import { defineStore } from 'pinia'
import { bibleService } from '@/services/bible.service'
import { ChapterCache } from '@/services/bibleChapterCache'

/**
 * The chapters this window fetched from the Bible text web service, shared by every screen
 * that reads one (the reader and the presenter): a chapter read again soon is not fetched again.
 */
export const useBibleChaptersStore = defineStore('bibleChapters', () => {
  const cache = new ChapterCache()

  function getChapter(book: string, chapter: number, translation?: string, signal?: AbortSignal) {
    return bibleService.getChapter(book, chapter, translation, signal, cache)
  }

  return { getChapter }
})
