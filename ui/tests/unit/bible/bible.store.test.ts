import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { removeFakeHost } from '../shell/fakeHost'
import { loadBibleStores, type NativeAnswer, type NativeReply } from './support/loadBible'
import {
  startPassageServer,
  webVerses,
  type PassageRoute,
  type PassageServer,
} from './support/passageServer'
import {
  NO_CHAPTER_MATCHES_MESSAGE,
  SEARCH_NEEDS_CONTEXT_MESSAGE,
  VERSE_NOT_FOUND_MESSAGE,
} from '@/utils/bibleMessages'

let server: PassageServer

const GENESIS_1 = [
  { book_name: 'Genesis', chapter: 1, verse: 1, text: 'In the beginning God created the heaven.' },
  { book_name: 'Genesis', chapter: 1, verse: 2, text: 'And darkness was upon the deep.' },
  { book_name: 'Genesis', chapter: 1, verse: 3, text: 'Let there be LIGHT: and there was light.' },
  { book_name: 'Genesis', chapter: 1, verse: 4, text: 'God saw the light, that it was good.' },
]
const JOHN_3_16 = { book_name: 'John', chapter: 3, verse: 16, text: 'For God so loved the world' }

/** A small Bible: Genesis 1, Psalm 23 (six verses), John 3:16; anything else is not found. */
const smallBible: PassageRoute = ({ passage }) => {
  if (passage === 'genesis+1') return { status: 200, verses: GENESIS_1 }
  if (passage === 'psalms+23') return { status: 200, verses: webVerses('Psalms', 23, 6) }
  if (passage === 'john+3:16') return { status: 200, verses: [JOHN_3_16] }
  if (passage.startsWith('john+3')) return { status: 200, verses: [JOHN_3_16] }
  return { status: 404, verses: [] }
}

beforeEach(async () => {
  localStorage.clear()
  server = await startPassageServer()
  server.answerWith(smallBible)
})

afterEach(async () => {
  removeFakeHost()
  await server.close()
})

function deferred<T>() {
  let resolve!: (value: T) => void
  const promise = new Promise<T>((done) => (resolve = done))
  return { promise, resolve }
}

describe('books and chapters', () => {
  it('loads the catalogue once outside the desktop shell', async () => {
    const { bible } = await loadBibleStores(server.baseUrl)
    await bible.loadBooks()
    expect(bible.books).toHaveLength(66)
    const first = bible.books
    await bible.loadBooks()
    expect(bible.books).toBe(first)
    expect(bible.isLoadingBooks).toBe(false)
    expect(bible.currentBook).toMatchObject({ shortName: 'GEN', longName: 'Genesis' })
  })

  it('keeps fetched chapters for the window: read again, not fetched; a new window fetches', async () => {
    const { bible } = await loadBibleStores(server.baseUrl)
    await bible.loadChapter('GEN', 1)
    await bible.search('Genesis 1')
    expect(server.requests).toHaveLength(1)

    const { createPinia, setActivePinia } = await import('pinia')
    setActivePinia(createPinia())
    const { useBibleStore } = await import('@/stores/bible.store')
    await useBibleStore().loadChapter('GEN', 1)
    expect(server.requests).toHaveLength(2)
  })

  it('reads chapters in the reading default translation, never the presenter one', async () => {
    const { bible, preferences } = await loadBibleStores(server.baseUrl)
    preferences.setPresenterUseSeparate(true)
    preferences.setPresenterTranslation('kjv')
    preferences.setDefaultTranslation('web')
    await bible.loadChapter('GEN', 1)
    expect(server.requests).toEqual([{ passage: 'genesis+1', translation: 'web' }])
    expect(bible.currentChapter?.verses).toHaveLength(4)
    expect([bible.selectedBook, bible.selectedChapter, bible.isLoadingChapter]).toEqual([
      'GEN',
      1,
      false,
    ])
  })

  it('shows the failure text in place of the chapter and passes the failure on', async () => {
    const { bible } = await loadBibleStores(server.baseUrl)
    await expect(bible.loadChapter('EXO', 2)).rejects.toThrow('127.0.0.1 error 404')
    expect(bible.chapterError).toBe('127.0.0.1 error 404')
    await expect(bible.loadChapter('XYZ', 1)).rejects.toThrow()
    expect(bible.chapterError).toBe('Unknown book: XYZ')
    await bible.loadChapter('GEN', 1)
    expect(bible.chapterError).toBeNull()
  })

  it('selects a verse, names it by code, and clears it on the next chapter', async () => {
    const { bible } = await loadBibleStores(server.baseUrl)
    await bible.navigateTo('JHN', 3, 16)
    expect(bible.currentVerseRef).toBe('JHN.3.16')
    const loading = bible.loadChapter('GEN', 1)
    expect(bible.currentVerseRef).toBeNull()
    await loading
  })

  it('web fetches of older chapters are cancelled; the last chosen chapter is shown', async () => {
    const gates: ReturnType<typeof deferred<void>>[] = []
    server.answerWith((request) => {
      const gate = deferred<void>()
      gates.push(gate)
      return { hold: gate.promise, status: 200, verses: webVerses('Genesis', 0, 1), ...request }
    })
    const { bible } = await loadBibleStores(server.baseUrl)
    const loads: Promise<void>[] = []
    for (const chapter of [2, 3, 4]) {
      loads.push(bible.loadChapter('GEN', chapter))
      await expect.poll(() => gates.length).toBe(chapter - 1)
    }
    for (const gate of [...gates].reverse()) gate.resolve()
    await Promise.all(loads)
    expect(bible.currentChapter).toMatchObject({ book: 'GEN', chapter: 4 })
    expect([bible.isLoadingChapter, bible.chapterError]).toEqual([false, null])
  })

  it.each([
    ['newest first', [2, 1, 0]],
    ['oldest first', [0, 1, 2]],
  ])('local answers arriving %s leave the last chosen chapter', async (_order, releaseOrder) => {
    const gates: ReturnType<typeof deferred<NativeReply>>[] = []
    const native: NativeAnswer = (command) => {
      if (command !== 'get_chapter') return { value: [] }
      const gate = deferred<NativeReply>()
      gates.push(gate)
      return gate.promise
    }
    const { bible } = await loadBibleStores(server.baseUrl, native)
    const chapters = [5, 6, 7]
    const loads = chapters.map((chapter) => bible.loadChapter('JHN', chapter))
    await expect.poll(() => gates.length).toBe(3)
    for (const index of releaseOrder) {
      const chapter = chapters[index]!
      gates[index]!.resolve({
        value: [
          { book: 'John', bookShort: 'JHN', chapter, verse: 1, text: 'x', translation: 'KJV' },
        ],
      })
      await Promise.resolve()
    }
    await Promise.all(loads)
    expect(bible.currentChapter).toMatchObject({ book: 'JHN', chapter: 7 })
    expect(bible.selectedChapter).toBe(7)
    expect(bible.isLoadingChapter).toBe(false)
  })
})

describe('search outside the desktop shell', () => {
  it('finds one verse for John 3:16', async () => {
    const { bible } = await loadBibleStores(server.baseUrl)
    await bible.search('John 3:16')
    expect(bible.searchResults).toEqual([
      { book: 'John', chapter: 3, verse: 16, text: 'For God so loved the world' },
    ])
    expect([bible.searchError, bible.searchQuery, bible.isLoadingSearch]).toEqual([
      null,
      'John 3:16',
      false,
    ])
  })

  it.each(['Psalm 23', 'ps 23'])('%s lists the whole psalm', async (query) => {
    const { bible } = await loadBibleStores(server.baseUrl)
    await bible.search(query)
    expect(bible.searchResults.map((verse) => verse.verse)).toEqual([1, 2, 3, 4, 5, 6])
    expect(server.requests.map((request) => request.passage)).toEqual(['psalms+23'])
  })

  it('a verse the service lacks gives the verse-not-found text', async () => {
    const { bible } = await loadBibleStores(server.baseUrl)
    await bible.search('Genesis 1:99')
    expect(bible.searchResults).toEqual([])
    expect(bible.searchError).toBe(VERSE_NOT_FOUND_MESSAGE)
  })

  it('searches the open chapter for plain words, ignoring case', async () => {
    const { bible } = await loadBibleStores(server.baseUrl)
    await bible.loadChapter('GEN', 1)
    await bible.search('light')
    expect(bible.searchResults.map((verse) => verse.verse)).toEqual([3, 4])
  })

  it('treats John 22 as words, since John has 21 chapters', async () => {
    const { bible } = await loadBibleStores(server.baseUrl)
    await bible.loadChapter('GEN', 1)
    await bible.search('John 22')
    expect(bible.searchResults).toEqual([])
    expect(bible.searchError).toBe(NO_CHAPTER_MATCHES_MESSAGE)
    expect(server.requests).toHaveLength(1)
  })

  it('asks for a reference or an open chapter when it has neither', async () => {
    const { bible } = await loadBibleStores(server.baseUrl)
    await bible.search('light')
    expect(bible.searchError).toBe(SEARCH_NEEDS_CONTEXT_MESSAGE)
  })

  it('shows a failing chapter reference by the message rule', async () => {
    server.answerWith(() => ({ status: 500 }))
    const { bible } = await loadBibleStores(server.baseUrl)
    await bible.search('Psalm 23')
    expect([bible.searchResults, bible.searchError]).toEqual([[], '127.0.0.1 error 500'])
  })

  it('an empty query clears results and error without a request', async () => {
    const { bible } = await loadBibleStores(server.baseUrl)
    await bible.search('light')
    await bible.search('   ')
    expect([bible.searchResults, bible.searchError, bible.searchQuery]).toEqual([[], null, '   '])
    expect(server.requests).toEqual([])
  })

  it('keeps the newest search when an older one answers later', async () => {
    const gate = deferred<void>()
    server.answerWith((request) => ({ hold: gate.promise, ...smallBible(request) }))
    const { bible } = await loadBibleStores(server.baseUrl)
    const slow = bible.search('Psalm 23')
    await bible.search('')
    gate.resolve()
    await slow
    expect([bible.searchResults, bible.searchQuery, bible.isLoadingSearch]).toEqual([[], '', false])
  })

  it('opens a result’s chapter and selects its verse; an unknown book does nothing', async () => {
    const { bible } = await loadBibleStores(server.baseUrl)
    const opened = await bible.openSearchResult({ book: 'John', chapter: 3, verse: 16, text: '' })
    expect(opened).toBe(true)
    expect([bible.selectedBook, bible.selectedChapter, bible.selectedVerse]).toEqual(['JHN', 3, 16])
    const unknown = { book: 'Enoch', chapter: 1, verse: 1, text: '' }
    await expect(bible.openSearchResult(unknown)).resolves.toBe(false)
    expect(bible.currentVerseRef).toBe('JHN.3.16')
  })
})

describe('search inside the desktop shell', () => {
  const localVerse = {
    book: 'John',
    bookShort: 'JHN',
    chapter: 3,
    verse: 16,
    text: 'For God so loved the world',
    translation: 'WEB',
  }

  it('shows what the local database finds, without reference parsing', async () => {
    const native: NativeAnswer = (command) =>
      command === 'search_verses' ? { value: [localVerse] } : { value: [] }
    const { bible, preferences, nativeCalls } = await loadBibleStores(server.baseUrl, native)
    preferences.setDefaultTranslation('web')
    await bible.search('Psalm 23')
    expect(bible.searchResults).toEqual([localVerse])
    expect(nativeCalls()).toEqual([
      { cmd: 'search_verses', args: { query: 'Psalm 23', translation: 'WEB' } },
    ])
    expect(server.requests).toEqual([])
  })

  it('falls back to references when the local database finds nothing', async () => {
    const { bible } = await loadBibleStores(server.baseUrl, () => ({ value: [] }))
    await bible.search('John 3:16')
    expect(bible.searchResults).toHaveLength(1)
    expect(server.requests.map((request) => request.passage)).toEqual(['john+3:16'])
  })
})
