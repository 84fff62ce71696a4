import { createServer, type Server } from 'node:http'
import type { AddressInfo } from 'node:net'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope, type EffectScope } from 'vue'
import { loadBibleService } from '../bible/support/loadBible'
import { startPassageServer, webVerses, type PassageServer } from '../bible/support/passageServer'

// Only the operator's latest choice may put slides on the screen, whichever panel made it:
// a chapter or a pack song that arrives late stays off the screen.

const PACK_SONG = {
  id: 'lang-tamil-7',
  title: 'Evening Song',
  nativeTitle: '',
  filePath: 'txt/7 Evening Song VV Tamil 2021 7.txt',
}
const PACK_TEXT = 'Evening line one\nEvening line two\n\nEvening chorus\n'

/** Raw song files, each held until the test releases it. */
async function startHeldSongHost() {
  const releases: (() => void)[] = []
  const server: Server = createServer((_request, response) => {
    response.setHeader('Access-Control-Allow-Origin', '*')
    releases.push(() => response.end(PACK_TEXT))
  })
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve))
  const { port } = server.address() as AddressInfo
  return {
    url: `http://127.0.0.1:${port}`,
    arrived: () => releases.length,
    release: () => releases.shift()?.(),
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections()
        server.close(() => resolve())
      }),
  }
}

let passages: PassageServer
let songHost: Awaited<ReturnType<typeof startHeldSongHost>>
let scope: EffectScope | null = null
let releaseChapter: () => void = () => undefined

beforeEach(async () => {
  localStorage.clear()
  passages = await startPassageServer()
  let chapterHeld = new Promise<void>((resolve) => (releaseChapter = resolve))
  passages.answerWith(({ passage }) => {
    const hold = chapterHeld
    chapterHeld = Promise.resolve()
    return { hold, status: 200, verses: webVerses(passage, 3, 4) }
  })
  songHost = await startHeldSongHost()
})

afterEach(async () => {
  scope?.stop()
  await Promise.all([passages.close(), songHost.close()])
})

/** The operator's panels on fresh stores, with a downloaded Tamil pack. */
async function operatorPanels() {
  localStorage.setItem('kovalin:lang-packs:enabled', '["Tamil"]')
  localStorage.setItem('kovalin:lang-packs:tamil:meta', JSON.stringify([PACK_SONG]))
  vi.stubEnv('VITE_SONG_PACK_RAW_BASE_URL', songHost.url)
  await loadBibleService(passages.baseUrl)
  const { createPinia, setActivePinia } = await import('pinia')
  setActivePinia(createPinia())
  const [scripture, songs, { usePresenterStore }, { useSongsStore }, bible] = await Promise.all([
    import('@/composables/usePresenterScripture'),
    import('@/composables/usePresenterSongs'),
    import('@/stores/presenter.store'),
    import('@/stores/songs.store'),
    import('@/services/bible.service'),
  ])
  scope = effectScope()
  const panels = scope.run(() => ({
    scripture: scripture.usePresenterScripture(),
    songs: songs.usePresenterSongs(),
  }))!
  const library = useSongsStore()
  const john = (await bible.getBooks()).find((book) => book.shortName === 'JHN')!
  return {
    ...panels,
    presenter: usePresenterStore(),
    hymn: library.findSong('amazing-grace')!,
    packSong: library.findSong(PACK_SONG.id)!,
    john,
  }
}

const shownTexts = (presenter: { session: { slides: { text: string }[] } }) =>
  presenter.session.slides.map((slide) => slide.text.split('\n')[0])

describe('a late answer for an older choice', () => {
  it('a chapter that loads after a hymn was presented leaves the hymn on screen', async () => {
    const { scripture, songs, presenter, hymn, john } = await operatorPanels()
    scripture.chooseBook(john)
    const chapter = scripture.loadChapter(3)
    await vi.waitFor(() => expect(passages.requests).toHaveLength(1))
    await songs.presentSong(hymn)
    releaseChapter()
    await chapter

    expect(presenter.session.slides[0]?.verseRef).toMatch(/^song\.amazing-grace\./)
    // The chapter waits in its panel: a verse chosen there presents it.
    expect(scripture.stage.value).toBe('verses')
    scripture.chooseVerse(1)
    expect(presenter.session.slides).toHaveLength(4)
    expect(presenter.session.currentIndex).toBe(1)
  })

  it.each([
    ['a hymn', 'hymn'],
    ['a chapter', 'chapter'],
  ] as const)('a pack song that loads after %s was chosen stays off screen', async (_, other) => {
    const { scripture, songs, presenter, hymn, packSong, john } = await operatorPanels()
    releaseChapter()
    const presenting = songs.presentSong(packSong)
    await vi.waitFor(() => expect(songHost.arrived()).toBe(1))
    if (other === 'hymn') {
      await songs.presentSong(hymn)
    } else {
      scripture.chooseBook(john)
      await scripture.loadChapter(3)
    }
    const before = shownTexts(presenter)
    songHost.release()
    await presenting

    expect(shownTexts(presenter)).toEqual(before)
    expect(shownTexts(presenter)).not.toContain('Evening line one')
  })

  it('the latest pack song still presents when nothing was chosen after it', async () => {
    const { songs, presenter, packSong } = await operatorPanels()
    const presenting = songs.presentSong(packSong)
    await vi.waitFor(() => expect(songHost.arrived()).toBe(1))
    songHost.release()
    await presenting
    expect(shownTexts(presenter)).toContain('Evening line one')
  })
})
