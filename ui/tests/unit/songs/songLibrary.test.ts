import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  CUSTOM_SONGS_KEY,
  localSongLibrary,
  nativeSongLibrary,
  SONG_EDITS_KEY,
  SONG_STORAGE_FULL,
} from '@/services/songLibrary.service'
import type { Song } from '@/utils/songRecords'
import { installScriptedHost, removeScriptedHost } from '../components/shell/scriptedHost'

const verse = { type: 'verse' as const, label: 'Verse 1', text: 'Grace so sweet' }
const custom = (id: string, title: string): Song => ({
  id: `custom-${id}`,
  title,
  sections: [verse],
  isCustom: true,
})
const hymnEdit: Song = { id: 'amazing-grace', title: 'Amazing Grace (ours)', sections: [verse] }

function stored(key: string): unknown {
  return JSON.parse(localStorage.getItem(key) ?? 'null')
}

beforeEach(() => localStorage.clear())
afterEach(() => {
  removeScriptedHost()
  vi.restoreAllMocks()
})

describe('the browser song library', () => {
  it('keeps custom songs in their list and hymn edits by hymn id, and reads them back', async () => {
    const library = localSongLibrary()

    expect(await library.saveMany([custom('a', 'Abide'), hymnEdit])).toBe(2)
    await library.saveMany([custom('a', 'Abide with me'), custom('b', 'Be thou')])

    expect(stored(CUSTOM_SONGS_KEY)).toEqual([
      { version: 2, ...custom('a', 'Abide with me') },
      { version: 2, ...custom('b', 'Be thou') },
    ])
    expect(stored(SONG_EDITS_KEY)).toEqual({
      'amazing-grace': { title: 'Amazing Grace (ours)', sections: [verse] },
    })
    expect(await library.list()).toEqual([
      custom('a', 'Abide with me'),
      custom('b', 'Be thou'),
      hymnEdit,
    ])
  })

  it('removes one song, and leaves out stored records that fail the checks', async () => {
    const library = localSongLibrary()
    await library.saveMany([custom('a', 'Abide'), hymnEdit])
    localStorage.setItem(
      CUSTOM_SONGS_KEY,
      JSON.stringify([...(stored(CUSTOM_SONGS_KEY) as unknown[]), { id: 'custom-x', title: '' }]),
    )

    await library.remove('amazing-grace')

    expect(await library.list()).toEqual([custom('a', 'Abide')])
    expect(stored(SONG_EDITS_KEY)).toEqual({})
  })

  it('changes nothing when the browser refuses the write', async () => {
    const library = localSongLibrary()
    await library.saveMany([custom('a', 'Abide'), hymnEdit])
    const before = { ...localStorage }
    const setItem = Storage.prototype.setItem.bind(localStorage)
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation((key, value) => {
      if (key === SONG_EDITS_KEY) throw new DOMException('full', 'QuotaExceededError')
      setItem(key, value)
    })

    await expect(library.saveMany([custom('b', 'Be thou')])).rejects.toThrow(SONG_STORAGE_FULL)

    expect({ ...localStorage }).toEqual(before)
  })
})

describe('the desktop song library', () => {
  it('saves versioned records through the host and lists those that pass the checks', async () => {
    const saved: unknown[] = []
    installScriptedHost({
      save_songs: ({ songs }) => {
        saved.push(...(songs as unknown[]))
        return { saved: (songs as unknown[]).length }
      },
      list_songs: () => [...saved, { id: 'custom-x', title: 'No lyrics', sections: [] }],
    })
    const library = nativeSongLibrary()

    expect(await library.saveMany([custom('a', 'Abide'), hymnEdit])).toBe(2)

    expect(saved).toEqual([
      { version: 2, ...custom('a', 'Abide') },
      { version: 2, ...hymnEdit },
    ])
    expect(await library.list()).toEqual([custom('a', 'Abide'), hymnEdit])
  })

  it('hands the host chooser’s files on with their bytes decoded and its refusals kept', async () => {
    const utf16 = [0xff, 0xfe, 0x48, 0x00, 0x69, 0x00]
    installScriptedHost({
      choose_song_files: ({ folder }) => ({
        cancelled: false,
        files: [
          {
            path: folder ? 'Hymns/hi.txt' : 'hi.txt',
            size: 6,
            bytes: btoa(String.fromCharCode(...utf16)),
          },
          { path: 'huge.txt', size: 2_000_000, error: 'too-large' },
        ],
      }),
    })

    const chosen = await nativeSongLibrary().chooseFiles(true)

    expect(chosen).toEqual({
      cancelled: false,
      files: [
        { path: 'Hymns/hi.txt', bytes: new Uint8Array(utf16) },
        { path: 'huge.txt', error: 'too-large' },
      ],
    })
  })

  it('answers where the host wrote the export, or null when the user cancelled', async () => {
    const places = [{ path: '/home/ann/Songs.zip' }, null]
    const asked: unknown[] = []
    installScriptedHost({
      export_songs: (args) => {
        asked.push(args)
        return places.shift()
      },
    })
    const files = [{ name: 'Abide.xml', text: '<song/>' }]
    const library = nativeSongLibrary()

    expect(await library.exportFiles(files, true)).toBe('/home/ann/Songs.zip')
    expect(await library.exportFiles(files, false)).toBeNull()
    expect(asked).toEqual([
      { files, asZip: true },
      { files, asZip: false },
    ])
  })
})
