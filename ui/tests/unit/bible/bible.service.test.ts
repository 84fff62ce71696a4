import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { removeFakeHost } from '../shell/fakeHost'
import { loadBibleService, type NativeAnswer } from './support/loadBible'
import { startPassageServer, webVerses, type PassageServer } from './support/passageServer'
import catalogRows from '../../../../data/bible-books.json'

let server: PassageServer

beforeEach(async () => {
  server = await startPassageServer()
})

afterEach(async () => {
  vi.useRealTimers()
  removeFakeHost()
  await server.close()
})

const passages = () => server.requests.map((request) => request.passage)

const nativeVerse = (verse: number) => ({
  book: 'John',
  bookShort: 'JHN',
  chapter: 3,
  verse,
  text: `local ${verse}`,
  translation: 'KJV',
})

describe('book catalogue and slugs', () => {
  it('holds the 66 books, 39 of the Old Testament first, with the system codes', async () => {
    const { service } = await loadBibleService(server.baseUrl)
    const codes = service.bookCatalog.map((book) => book.shortName)
    expect(codes).toHaveLength(66)
    expect(new Set(codes).size).toBe(66)
    expect(service.bookCatalog.slice(0, 39).every((book) => book.testament === 'OT')).toBe(true)
    expect(service.bookCatalog.slice(39).every((book) => book.testament === 'NT')).toBe(true)
    expect(codes).toEqual(expect.arrayContaining(['NAH', 'EZK', 'JOL', 'SNG', 'JHN', 'JUD']))
    const oneChapterBooks = service.bookCatalog.filter((book) => book.chapters === 1)
    expect(oneChapterBooks.map((book) => book.shortName)).toEqual([
      'OBA',
      'PHM',
      '2JN',
      '3JN',
      'JUD',
    ])
    const totalChapters = service.bookCatalog.reduce((sum, book) => sum + book.chapters, 0)
    expect(totalChapters).toBe(1189)
  })

  it('is the shared data file, row by row, in the native book record shape', async () => {
    const { service } = await loadBibleService(server.baseUrl)
    expect(service.bookCatalog).toEqual(
      catalogRows.map(({ code, name, chapters, testament }) => ({
        shortName: code,
        longName: name,
        chapters,
        testament,
      })),
    )
  })

  it.each([
    ['GEN', 'genesis'],
    ['1SA', '1+samuel'],
    ['SNG', 'song+of+solomon'],
    ['NAH', 'nahum'],
    ['3JN', '3+john'],
  ])('%s has the slug %s', async (code, slug) => {
    const { service } = await loadBibleService(server.baseUrl)
    expect(service.bookSlugs[code]).toBe(slug)
  })

  it('gives a code outside the catalogue no slug', async () => {
    const { service } = await loadBibleService(server.baseUrl)
    expect(service.bookSlugs.XYZ).toBeUndefined()
    expect(service.bookSlugs.gen).toBeUndefined()
  })
})

describe('in a plain browser', () => {
  it('lists the catalogue and finds nothing by search, without any request', async () => {
    const { service } = await loadBibleService(server.baseUrl)
    const books = await service.getBooks()
    expect(books).toEqual(service.bookCatalog)
    await expect(service.search('light')).resolves.toEqual([])
    expect(server.requests).toEqual([])
  })

  it('reads a chapter from the web service, trimming each text', async () => {
    server.answerWith(() => ({ status: 200, verses: webVerses('John', 3, 2) }))
    const { service } = await loadBibleService(server.baseUrl)
    const chapter = await service.getChapter('JHN', 3)
    expect(chapter).toEqual({
      book: 'JHN',
      chapter: 3,
      verses: [
        { book: 'John', chapter: 3, verse: 1, text: 'John 3:1 text' },
        { book: 'John', chapter: 3, verse: 2, text: 'John 3:2 text' },
      ],
    })
    expect(server.requests).toEqual([{ passage: 'john+3', translation: 'kjv' }])
  })

  it.each([
    ['OBA', 1, 'obadiah'],
    ['JUD', 1, 'jude'],
    ['JHN', 3, 'john+3'],
    ['1SA', 3, '1+samuel+3'],
    ['SNG', 2, 'song+of+solomon+2'],
  ])('a chapter request for %s %i asks for the passage %s', async (book, chapter, passage) => {
    const { service } = await loadBibleService(server.baseUrl)
    await service.getChapter(book, chapter)
    expect(passages()).toEqual([passage])
  })

  it.each([
    ['JUD', 1, 3, 'jude+1:3'],
    ['OBA', 1, 21, 'obadiah+1:21'],
    ['JHN', 3, 16, 'john+3:16'],
  ])('a verse request for %s %i:%i asks for %s', async (book, chapter, verse, passage) => {
    server.answerWith(() => ({ status: 200, verses: webVerses('Jude', 1, 1) }))
    const { service } = await loadBibleService(server.baseUrl)
    await expect(service.getVerse(book, chapter, verse)).resolves.toEqual({
      book: 'Jude',
      chapter: 1,
      verse: 1,
      text: 'Jude 1:1 text',
    })
    expect(passages()).toEqual([passage])
  })

  it.each([
    ['KJV', 'kjv'],
    ['web', 'web'],
    ['OEB-US', 'oeb-us'],
    ['a b', 'a%20b'],
  ])('sends the translation %s as %s', async (translation, sent) => {
    const { service } = await loadBibleService(server.baseUrl)
    await service.getChapter('GEN', 1, translation)
    expect(server.requests).toEqual([{ passage: 'genesis+1', translation: sent }])
  })

  it.each([
    ['getChapter', (s: Service) => s.getChapter('XYZ', 1)],
    ['getVerse', (s: Service) => s.getVerse('XYZ', 1, 1)],
  ])('%s of an unknown book fails before any request', async (_name, call) => {
    const { service } = await loadBibleService(server.baseUrl)
    await expect(call(service)).rejects.toThrow(new Error('Unknown book: XYZ'))
    expect(server.requests).toEqual([])
  })

  it('names the web service host and status on an unsuccessful answer, and caches nothing', async () => {
    server.answerWith(() => ({ status: 503 }))
    const { service } = await loadBibleService(server.baseUrl)
    await expect(service.getChapter('JHN', 3)).rejects.toThrow(new Error('127.0.0.1 error 503'))
    await expect(service.getVerse('JHN', 3, 16)).rejects.toThrow(new Error('127.0.0.1 error 503'))
    await expect(service.getChapter('JHN', 3)).rejects.toThrow('127.0.0.1 error 503')
    expect(passages()).toEqual(['john+3', 'john+3:16', 'john+3'])
  })

  it('fails a verse the service does not hold with the code as passed', async () => {
    server.answerWith(() => ({ status: 200, verses: [] }))
    const { service } = await loadBibleService(server.baseUrl)
    await expect(service.getVerse('jhn', 3, 99)).rejects.toThrow(
      new Error('Verse not found: jhn 3:99'),
    )
  })

  it('rejects a cancelled request with an AbortError and caches nothing', async () => {
    let release = () => {}
    const hold = new Promise<void>((resolve) => (release = resolve))
    server.answerWith(() => ({ hold, status: 200, verses: webVerses('John', 3, 1) }))
    const { service } = await loadBibleService(server.baseUrl)
    const controller = new AbortController()
    const pending = service.getChapter('JHN', 3, 'KJV', controller.signal)
    await vi.waitFor(() => expect(server.requests).toHaveLength(1))
    controller.abort()
    await expect(pending).rejects.toMatchObject({ name: 'AbortError' })
    release()
    server.answerWith(() => ({ status: 200, verses: webVerses('John', 3, 1) }))
    await service.getChapter('JHN', 3)
    expect(server.requests).toHaveLength(2)
  })
})

type Service = Awaited<ReturnType<typeof loadBibleService>>['service']

describe('the chapter cache', () => {
  it('shares one entry between letter cases and hands out the record as first stored', async () => {
    const { service } = await loadBibleService(server.baseUrl)
    const first = await service.getChapter('jhn', 3, 'kjv')
    const second = await service.getChapter('JHN', 3, 'KJV')
    expect(server.requests).toHaveLength(1)
    expect(second.book).toBe('jhn')
    expect(second).toEqual(first)
  })

  it('keeps separate entries per translation and per chapter', async () => {
    const { service } = await loadBibleService(server.baseUrl)
    await service.getChapter('JHN', 3, 'KJV')
    await service.getChapter('JHN', 3, 'WEB')
    await service.getChapter('JHN', 4, 'KJV')
    await service.getChapter('JHN', 3, 'WEB')
    expect(server.requests).toEqual([
      { passage: 'john+3', translation: 'kjv' },
      { passage: 'john+3', translation: 'web' },
      { passage: 'john+4', translation: 'kjv' },
    ])
  })

  it('hands out copies: changing a returned chapter never reaches the cache', async () => {
    const { service } = await loadBibleService(server.baseUrl)
    const fetched = await service.getChapter('JHN', 3)
    const original = structuredClone(fetched)
    fetched.verses[0]!.text = 'changed after fetch'
    fetched.verses.pop()
    const hit = await service.getChapter('JHN', 3)
    expect(hit).toEqual(original)
    hit.verses[1]!.text = 'changed after hit'
    await expect(service.getChapter('JHN', 3)).resolves.toEqual(original)
    expect(server.requests).toHaveLength(1)
  })

  it('evicts the earliest insertion on the 81st chapter, even when it was just read', async () => {
    const { service } = await loadBibleService(server.baseUrl)
    for (let chapter = 1; chapter <= 80; chapter += 1) await service.getChapter('PSA', chapter)
    await service.getChapter('PSA', 1)
    expect(server.requests).toHaveLength(80)

    await service.getChapter('PSA', 81)
    await service.getChapter('PSA', 2)
    expect(server.requests).toHaveLength(81)
    await service.getChapter('PSA', 1)
    expect(passages().slice(80)).toEqual(['psalms+81', 'psalms+1'])
  })

  it('serves an entry 180000 ms old and fetches again at 180001 ms', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    const storedAt = new Date('2026-12-15T09:00:00Z').getTime()
    vi.setSystemTime(storedAt)
    const { service } = await loadBibleService(server.baseUrl)
    await service.getChapter('GEN', 1)

    vi.setSystemTime(storedAt + 180_000)
    await service.getChapter('GEN', 1)
    expect(server.requests).toHaveLength(1)

    vi.setSystemTime(storedAt + 180_001)
    await service.getChapter('GEN', 1)
    expect(server.requests).toHaveLength(2)
  })

  it('never caches single verses', async () => {
    const { service } = await loadBibleService(server.baseUrl)
    await service.getVerse('JHN', 3, 16)
    await service.getVerse('JHN', 3, 16)
    expect(passages()).toEqual(['john+3:16', 'john+3:16'])
  })
})

describe('inside the desktop shell', () => {
  const localOnly: NativeAnswer = (command) => {
    if (command === 'get_chapter') return { value: [nativeVerse(16), nativeVerse(17)] }
    if (command === 'get_verse') return { value: nativeVerse(16) }
    if (command === 'search_verses') return { value: [nativeVerse(16)] }
    if (command === 'get_book_list') {
      return { value: [{ longName: 'John', shortName: 'JHN', chapters: 21, testament: 'NT' }] }
    }
    return { error: `unexpected ${command}` }
  }

  it('answers every operation from the local database without the web service', async () => {
    const { service, nativeCalls } = await loadBibleService(server.baseUrl, localOnly)
    await expect(service.getBooks()).resolves.toEqual([
      { longName: 'John', shortName: 'JHN', chapters: 21, testament: 'NT' },
    ])
    await expect(service.getChapter('jhn', 3, 'kjv')).resolves.toEqual({
      book: 'jhn',
      chapter: 3,
      verses: [nativeVerse(16), nativeVerse(17)],
    })
    await expect(service.getVerse('JHN', 3, 16, 'web')).resolves.toEqual(nativeVerse(16))
    await expect(service.search('loved')).resolves.toEqual([nativeVerse(16)])
    expect(nativeCalls()).toEqual([
      { cmd: 'get_book_list', args: {} },
      { cmd: 'get_chapter', args: { book: 'jhn', chapter: 3, translation: 'KJV' } },
      { cmd: 'get_verse', args: { book: 'JHN', chapter: 3, verse: 16, translation: 'WEB' } },
      { cmd: 'search_verses', args: { query: 'loved', translation: 'KJV' } },
    ])
    expect(server.requests).toEqual([])
  })

  it.each([
    ['empty answers', (): { value: unknown } => ({ value: [] })],
    ['failures', (): { error: string } => ({ error: 'database is locked' })],
  ])('falls back silently on %s', async (_name, answer) => {
    const fallback: NativeAnswer = (command) =>
      command === 'get_verse' && 'value' in answer() ? { value: null } : answer()
    const { service } = await loadBibleService(server.baseUrl, fallback)
    await expect(service.getBooks()).resolves.toEqual(service.bookCatalog)
    await expect(service.search('loved')).resolves.toEqual([])
    const chapter = await service.getChapter('JHN', 3)
    expect(chapter.verses).toHaveLength(3)
    await service.getVerse('JHN', 3, 16)
    expect(passages()).toEqual(['john+3', 'john+3:16'])
  })

  it('asks the local database again before every cache hit, and never caches its answers', async () => {
    let localVerses: unknown[] = []
    const { service, nativeCalls } = await loadBibleService(server.baseUrl, () => ({
      value: localVerses,
    }))
    await service.getChapter('JHN', 3)
    await service.getChapter('JHN', 3)
    expect(server.requests).toHaveLength(1)
    expect(nativeCalls()).toHaveLength(2)

    localVerses = [nativeVerse(16)]
    await service.getChapter('JHN', 4)
    localVerses = []
    await service.getChapter('JHN', 4)
    expect(passages()).toEqual(['john+3', 'john+4'])
  })

  it('tries the local database before failing an unknown book', async () => {
    const { service, nativeCalls } = await loadBibleService(server.baseUrl, () => ({ value: [] }))
    await expect(service.getChapter('XYZ', 1)).rejects.toThrow('Unknown book: XYZ')
    expect(nativeCalls()).toEqual([
      { cmd: 'get_chapter', args: { book: 'XYZ', chapter: 1, translation: 'KJV' } },
    ])
    expect(server.requests).toEqual([])
  })
})
