import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import {
  bibleService,
  bookCatalog,
  type BibleBook,
  type BibleChapter,
  type BibleVerse,
} from '@/services/bible.service'
import {
  BOOKS_FAILED_MESSAGE,
  NO_CHAPTER_MATCHES_MESSAGE,
  SEARCH_FAILED_MESSAGE,
  SEARCH_NEEDS_CONTEXT_MESSAGE,
  VERSE_NOT_FOUND_MESSAGE,
  bibleErrorText,
  isAbortError,
} from '@/utils/bibleMessages'
import { parseReference, resolveBookCode, type ReferenceBook } from '@/utils/bibleReference'
import { useBibleChaptersStore } from './bibleChapters.store'
import { translationApiCode, useBiblePreferencesStore } from './biblePreferences.store'

interface SearchOutcome {
  results: BibleVerse[]
  error: string | null
}

const found = (results: BibleVerse[]): SearchOutcome => ({ results, error: null })
const notFound = (error: string): SearchOutcome => ({ results: [], error })

function versesContaining(chapter: BibleChapter, query: string): BibleVerse[] {
  const wanted = query.trim().toLowerCase()
  return chapter.verses.filter((verse) => verse.text.toLowerCase().includes(wanted))
}

export const useBibleStore = defineStore('bible', () => {
  const preferences = useBiblePreferencesStore()
  const chapters = useBibleChaptersStore()

  const books = ref<BibleBook[]>([])
  const currentChapter = ref<BibleChapter | null>(null)
  const searchResults = ref<BibleVerse[]>([])
  const selectedBook = ref('GEN')
  const selectedChapter = ref(1)
  const selectedVerse = ref<number | null>(null)
  const searchQuery = ref('')
  const isLoadingChapter = ref(false)
  const isLoadingSearch = ref(false)
  const isLoadingBooks = ref(false)
  const chapterError = ref<string | null>(null)
  const searchError = ref<string | null>(null)
  const booksError = ref<string | null>(null)

  // Only the newest chapter request and the newest search may change what is shown.
  let chapterRequest = 0
  let chapterAbort: AbortController | null = null
  let searchRequest = 0

  const currentVerseRef = computed(() =>
    selectedVerse.value === null
      ? null
      : `${selectedBook.value}.${selectedChapter.value}.${selectedVerse.value}`,
  )
  const currentBook = computed(
    () => books.value.find((book) => book.shortName === selectedBook.value) ?? null,
  )

  /** The reader always uses the reading default, never the presenter translation. */
  const readingTranslation = () => translationApiCode(preferences.defaultTranslationId)
  const referenceBooks = (): readonly ReferenceBook[] =>
    books.value.length > 0 ? books.value : bookCatalog

  async function loadBooks(): Promise<void> {
    if (books.value.length > 0) return
    isLoadingBooks.value = true
    booksError.value = null
    try {
      books.value = await bibleService.getBooks()
    } catch (error) {
      booksError.value = bibleErrorText(error, BOOKS_FAILED_MESSAGE)
      throw error
    } finally {
      isLoadingBooks.value = false
    }
  }

  async function loadChapter(book: string, chapter: number): Promise<void> {
    const request = ++chapterRequest
    chapterAbort?.abort()
    const controller = new AbortController()
    chapterAbort = controller
    selectedBook.value = book
    selectedChapter.value = chapter
    selectedVerse.value = null
    isLoadingChapter.value = true
    chapterError.value = null
    const isNewest = () => request === chapterRequest
    try {
      const loaded = await chapters.getChapter(
        book,
        chapter,
        readingTranslation(),
        controller.signal,
      )
      if (isNewest()) currentChapter.value = loaded
    } catch (error) {
      if (!isNewest() || controller.signal.aborted || isAbortError(error)) return
      chapterError.value = bibleErrorText(error, `Failed to load ${book} ${chapter}.`)
      throw error
    } finally {
      if (isNewest()) isLoadingChapter.value = false
    }
  }

  async function findByReference(query: string): Promise<SearchOutcome | null> {
    const reference = parseReference(query, referenceBooks())
    if (reference === null) return null
    const translation = readingTranslation()
    if (reference.verse === undefined) {
      const chapter = await chapters.getChapter(reference.book, reference.chapter, translation)
      return found(chapter.verses)
    }
    try {
      const { book, chapter, verse } = reference
      return found([await bibleService.getVerse(book, chapter, verse, translation)])
    } catch {
      return notFound(VERSE_NOT_FOUND_MESSAGE)
    }
  }

  async function findVerses(query: string): Promise<SearchOutcome> {
    const local = await bibleService.search(query, readingTranslation())
    if (local.length > 0) return found(local)
    const byReference = await findByReference(query)
    if (byReference) return byReference
    if (!currentChapter.value) return notFound(SEARCH_NEEDS_CONTEXT_MESSAGE)
    const matches = versesContaining(currentChapter.value, query)
    return matches.length > 0 ? found(matches) : notFound(NO_CHAPTER_MATCHES_MESSAGE)
  }

  async function search(query: string): Promise<void> {
    const request = ++searchRequest
    searchQuery.value = query
    if (!query.trim()) {
      searchResults.value = []
      searchError.value = null
      isLoadingSearch.value = false
      return
    }
    isLoadingSearch.value = true
    searchError.value = null
    let outcome: SearchOutcome
    try {
      outcome = await findVerses(query)
    } catch (error) {
      outcome = notFound(bibleErrorText(error, SEARCH_FAILED_MESSAGE))
    }
    if (request !== searchRequest) return
    searchResults.value = outcome.results
    searchError.value = outcome.error
    isLoadingSearch.value = false
  }

  function selectVerse(verse: number | null): void {
    selectedVerse.value = verse
  }

  function navigateTo(book: string, chapter: number, verse?: number): Promise<void> {
    const loading = loadChapter(book, chapter)
    if (verse !== undefined) selectVerse(verse)
    return loading
  }

  /** Opens a search result's chapter and selects it; false when its book is not known. */
  async function openSearchResult(result: BibleVerse): Promise<boolean> {
    const code = resolveBookCode(result.book, referenceBooks())
    if (code === null) return false
    await loadChapter(code, result.chapter)
    selectVerse(result.verse)
    return true
  }

  return {
    books,
    currentChapter,
    searchResults,
    selectedBook,
    selectedChapter,
    selectedVerse,
    searchQuery,
    isLoadingChapter,
    isLoadingSearch,
    isLoadingBooks,
    chapterError,
    searchError,
    booksError,
    currentVerseRef,
    currentBook,
    loadBooks,
    loadChapter,
    search,
    selectVerse,
    navigateTo,
    openSearchResult,
  }
})
