import { cp, mkdtemp, rm, writeFile } from 'node:fs/promises'
import os from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { createPinia, setActivePinia } from 'pinia'
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { startAccountService, type AccountService } from '../../e2e/accountService'

// The language-pack store against the real account service standing in for the song-pack
// repository, on a copy of the fixture folder plus 151 generated Tamil songs.

const fixtureDir = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  '../../../../services/account/test/fixtures/songpacks',
)
const TAMIL_SONGS = 151

let service: AccountService
let packDir: string

beforeAll(async () => {
  packDir = await mkdtemp(path.join(os.tmpdir(), 'kovalin-songpacks-'))
  await cp(fixtureDir, packDir, { recursive: true })
  for (let n = 1; n <= TAMIL_SONGS; n += 1) {
    await writeFile(
      path.join(packDir, 'txt', `${n} Song ${n} பாடல் ${n} VV Tamil 2021 ${n}.txt`),
      `1 பாடல் வரி ${n}\nPaadal vari ${n}\n`,
    )
  }
  service = await startAccountService({ KOVALIN_SONGPACK_DIR: packDir })
}, 30000)

afterAll(async () => {
  await service?.close()
  await rm(packDir, { recursive: true, force: true })
})

beforeEach(() => localStorage.clear())

/** A new window: fresh modules pointed at the stand-in, stores from local storage. */
async function startWindow(repository = 'kovalin/song-packs') {
  vi.stubEnv('VITE_SONG_PACK_API_BASE_URL', `${service.baseUrl}/songpacks/api`)
  vi.stubEnv('VITE_SONG_PACK_RAW_BASE_URL', `${service.baseUrl}/songpacks/raw`)
  vi.stubEnv('VITE_SONG_PACK_REPOSITORY', repository)
  vi.resetModules()
  const module = await import('@/stores/languageSongs.store')
  setActivePinia(createPinia())
  return { ...module, store: module.useLanguageSongsStore() }
}

const stored = (key: string): unknown => JSON.parse(localStorage.getItem(key) ?? 'null')

/** Local storage refuses the writes `refuses` picks, as a full store does. */
function refuseStorageWrites(refuses: (key: string, value: string) => boolean) {
  const setItem = localStorage.setItem.bind(localStorage)
  vi.spyOn(Storage.prototype, 'setItem').mockImplementation((key: string, value: string) => {
    if (refuses(key, value)) throw new DOMException('full', 'QuotaExceededError')
    setItem(key, value)
  })
}

describe('downloading a pack', () => {
  it('indexes the song files of the language and keeps the pack over a restart', async () => {
    const { store, packMetaKey, ENABLED_PACKS_KEY } = await startWindow()
    await store.downloadPack('Malayalam')
    const pack = store.packs.Malayalam
    expect(pack.status).toBe('ready')
    expect(pack.downloadedAt).not.toBeNull()
    expect(pack.songs.map(({ id, title, nativeTitle }) => [id, title, nativeTitle])).toEqual([
      ['lang-malayalam-345', 'Morning Hymn', 'പ്രഭാത ഗീതം'],
      ['lang-malayalam-20', 'God Is Love', 'ദൈവം സ്നേഹം'],
      ['lang-malayalam-7', 'സ്തോത്ര ഗാനം', ''],
      ['lang-malayalam-30', 'Lost Song', ''],
      ['lang-malayalam-31', 'Web Page', ''],
      ['lang-malayalam-10', 'Praise #1? 100% & More', ''],
      ['lang-malayalam-11', 'Silent Song', ''],
    ])
    expect(stored(ENABLED_PACKS_KEY)).toEqual(['Malayalam'])
    expect(stored(packMetaKey('Malayalam'))).toHaveLength(7)

    const restarted = (await startWindow()).store
    expect(restarted.packs.Malayalam.status).toBe('ready')
    expect(restarted.packs.Malayalam.downloadedAt).toBeNull()
    expect(restarted.allLanguageSongs[0]).toEqual({
      id: 'lang-malayalam-345',
      title: 'Morning Hymn',
      nativeTitle: 'പ്രഭാത ഗീതം',
      author: 'Malayalam Worship',
      isCustom: false,
      sections: [],
    })
  })

  it('reports an index the host refuses', async () => {
    const { store } = await startWindow('kovalin/missing')
    await store.downloadPack('Hindi')
    expect(store.packs.Hindi).toMatchObject({ status: 'error', error: 'GitHub API error: 404' })
    expect(store.enabled.has('Hindi')).toBe(false)
  })

  it('is not ready when its index cannot be stored', async () => {
    const { store, packMetaKey, packNotStoredMessage } = await startWindow()
    refuseStorageWrites((key) => key === packMetaKey('Hindi'))
    await store.downloadPack('Hindi')
    expect(store.packs.Hindi).toMatchObject({
      status: 'error',
      error: packNotStoredMessage('Hindi'),
      songs: [],
    })
    expect(store.allLanguageSongs).toEqual([])
  })

  it('drops a download that finishes after its pack was removed', async () => {
    const { store, packMetaKey } = await startWindow()
    const download = store.downloadPack('Hindi')
    store.removePack('Hindi')
    await download
    expect(store.packs.Hindi.status).toBe('idle')
    expect(localStorage.getItem(packMetaKey('Hindi'))).toBeNull()
  })
})

describe('song texts', () => {
  async function readyWindow(language: 'Malayalam' | 'Tamil' | 'Hindi') {
    const window = await startWindow()
    await window.store.downloadPack(language)
    return window
  }

  it('parses, caches and stores a song, then answers from the cache', async () => {
    const { store, packContentKey } = await readyWindow('Malayalam')
    const expected = [
      { type: 'verse', label: 'Verse 1', text: 'ദൈവം സ്നേഹം ആകുന്നു' },
      { type: 'verse', label: 'Verse 2', text: 'അവൻ നമ്മെ സ്നേഹിച്ചു' },
      { type: 'chorus', label: 'Chorus', text: 'കർത്താവു നല്ലവൻ' },
      { type: 'verse', label: 'Verse 3', text: 'എന്നും അവൻ കൂടെ' },
    ]
    expect(await store.loadSongById('lang-malayalam-20')).toEqual(expected)
    expect(stored(packContentKey('Malayalam'))).toEqual({ 'lang-malayalam-20': expected })
    const restarted = (await startWindow()).store
    expect(restarted.allLanguageSongs.find((s) => s.id === 'lang-malayalam-20')?.sections).toEqual(
      expected,
    )
  })

  it.each([
    ['lang-malayalam-10', [{ type: 'verse', label: 'Verse 1', text: 'ഇതാ ഒരു ഗാനം' }]],
    ['lang-malayalam-missing', []],
  ])('%s loads by id', async (id, sections) => {
    const { store } = await readyWindow('Malayalam')
    expect(await store.loadSongById(id)).toEqual(sections)
  })

  it('reads a Devanagari song', async () => {
    const { store } = await readyWindow('Hindi')
    expect(await store.loadSongById('lang-hindi-1')).toEqual([
      { type: 'verse', label: 'Verse 1', text: 'यीशु मेरा प्यारा है\nवह मेरा चरवाहा है' },
      { type: 'chorus', label: 'Chorus', text: 'हल्लेलूय्याह गाओ' },
    ])
  })

  it.each([
    ['lang-malayalam-11', 'The song file is empty.'],
    ['lang-malayalam-31', 'The song file is a web page.'],
    ['lang-malayalam-30', 'Failed to fetch song content: 404'],
  ])('%s is refused and nothing is cached', async (id, message) => {
    const { store, packContentKey } = await readyWindow('Malayalam')
    await expect(store.loadSongById(id)).rejects.toThrow(message)
    expect(localStorage.getItem(packContentKey('Malayalam'))).toBeNull()
    expect(store.allLanguageSongs.find((song) => song.id === id)?.sections).toEqual([])
  })

  it('drops a song whose pack was removed while it was fetched', async () => {
    const { store, packContentKey } = await readyWindow('Hindi')
    const loading = store.loadSongById('lang-hindi-1')
    store.removePack('Hindi')
    expect(await loading).toHaveLength(2)
    expect(localStorage.getItem(packContentKey('Hindi'))).toBeNull()
  })

  it('keeps at most 150 songs of a language: the 151st evicts the first cached', async () => {
    const { store, packContentKey } = await readyWindow('Tamil')
    expect(store.packs.Tamil.songs).toHaveLength(TAMIL_SONGS)
    for (const entry of store.packs.Tamil.songs) await store.getSongSections(entry)
    const cached = Object.keys(stored(packContentKey('Tamil')) as object)
    expect(cached).toHaveLength(150)
    const [first, second] = store.packs.Tamil.songs
    expect(cached).not.toContain(first?.id)
    expect(cached[0]).toBe(second?.id)
  }, 60000)

  it('evicts the oldest cached song when storage is full, else keeps the song for the session', async () => {
    const { store, packContentKey, SONGS_KEPT_FOR_SESSION_NOTICE } = await readyWindow('Malayalam')
    await store.loadSongById('lang-malayalam-10')
    let refusals = 0
    // Room for one cached song only.
    refuseStorageWrites((key, value) => {
      const refused =
        key === packContentKey('Malayalam') && Object.keys(JSON.parse(value) as object).length > 1
      if (refused) refusals += 1
      return refused
    })
    await store.loadSongById('lang-malayalam-20')
    expect(refusals).toBe(1)
    expect(Object.keys(stored(packContentKey('Malayalam')) as object)).toEqual([
      'lang-malayalam-20',
    ])
    expect(store.storageNotice).toBeNull()

    refuseStorageWrites(() => true)
    await store.loadSongById('lang-malayalam-345')
    expect(store.storageNotice).toBe(SONGS_KEPT_FOR_SESSION_NOTICE)
    expect(
      store.allLanguageSongs.find((song) => song.id === 'lang-malayalam-345')?.sections,
    ).toHaveLength(3)
  })
})
