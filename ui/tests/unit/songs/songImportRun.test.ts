import { readFileSync, readdirSync } from 'node:fs'
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { SONG_STORAGE_FULL } from '@/services/songLibrary.service'
import { CUSTOM_SONGS_KEY, useSongsStore } from '@/stores/songs.store'
import type { ChosenSongFile, ImportProgress } from '@/utils/songImport/importRun'

const FIXTURES = 'tests/fixtures/songs'
const fixture = (name: string, path = name): ChosenSongFile => ({
  path,
  bytes: readFileSync(`${FIXTURES}/${name}`),
})

function freshStore() {
  setActivePinia(createPinia())
  return useSongsStore()
}

/** A clock that moves a full slice per reading, so every file ends a slice. */
function slicePerFile() {
  let time = 0
  return () => (time += 100)
}

const storedTitles = (): string[] =>
  (JSON.parse(localStorage.getItem(CUSTOM_SONGS_KEY) ?? '[]') as { title: string }[]).map(
    (song) => song.title,
  )

beforeEach(() => localStorage.clear())
afterEach(() => vi.restoreAllMocks())

describe('importing song files', () => {
  it('reports every file: imported, already present or refused with its reason', async () => {
    const songs = freshStore()
    const files = [
      ...readdirSync(FIXTURES)
        .sort()
        .map((name) => fixture(name)),
      fixture('labels.txt', 'copies/labels again.txt'),
      { path: 'huge.xml', error: 'too-large' as const },
      { path: 'locked.cho', error: 'unreadable' as const },
    ]
    const progress: ImportProgress[] = []
    const report = await songs.importSongFiles(files, {
      progress: (step) => progress.push(step),
      pause: () => Promise.resolve(),
    })
    expect(report.imported.map((file) => file.title).sort()).toEqual([
      'Café Song',
      'Ever Faithful',
      'Hills and Valleys',
      'Morning Light',
      'Nanni Nanni',
      'Old Style',
      'River of Peace',
    ])
    expect(report.alreadyPresent).toEqual([
      { path: 'encoding-utf16le.txt', title: 'Café Song' },
      { path: 'encoding-utf8-bom.txt', title: 'Café Song' },
      { path: 'encoding-utf8.txt', title: 'Café Song' },
      { path: 'encoding-windows1252.txt', title: 'Café Song' },
      { path: 'copies/labels again.txt', title: 'Hills and Valleys' },
    ])
    expect(report.refused).toEqual([
      { path: 'binary.dat', reason: 'Unknown format' },
      { path: 'broken.xml', reason: 'Not valid XML' },
      { path: 'empty-lyrics.xml', reason: 'Empty lyrics' },
      { path: 'empty.cho', reason: 'Empty lyrics' },
      { path: 'not-a-song.xml', reason: 'Unknown format' },
      { path: 'huge.xml', reason: 'Too large (over 1 MB)' },
      { path: 'locked.cho', reason: 'Could not be read' },
    ])
    expect(progress.map((step) => step.done)).toEqual([...files.keys(), files.length])
    expect(progress[1]).toEqual({ done: 1, total: files.length, current: files[1]!.path })
    const river = songs.allSongs.find((song) => song.title === 'River of Peace')
    expect(river).toMatchObject({ ccli: '6001234', order: [0, 1, 2, 1, 3], isCustom: true })
    expect(river?.sections[0]?.chords).toBe('[D]Peace like a [A]river\nFlows [G]through my soul')
    expect(storedTitles()).toHaveLength(7)
  })

  it('skips every song on a second import of the same files', async () => {
    const files = ['river.cho', 'openlyrics-full.xml'].map((name) => fixture(name))
    const steps = { progress: () => undefined, pause: () => Promise.resolve() }
    await freshStore().importSongFiles(files, steps)
    const again = await freshStore().importSongFiles(files, steps)
    expect(again.imported).toEqual([])
    expect(again.alreadyPresent.map((file) => file.title)).toEqual([
      'River of Peace',
      'Morning Light',
    ])
  })

  it('keeps none of a batch that storage refuses, and every batch before it', async () => {
    const songs = freshStore()
    type SetItem = (this: Storage, key: string, value: string) => void
    const realSetItem = Object.getOwnPropertyDescriptor(Storage.prototype, 'setItem')!
      .value as SetItem
    let writes = 0
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation((key, value) => {
      // The second batch's write of the custom songs is refused, as by a full storage.
      if (key === CUSTOM_SONGS_KEY && ++writes === 2) {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError')
      }
      realSetItem.call(localStorage, key, value)
    })
    const report = await songs.importSongFiles(
      ['river.cho', 'labels.txt', 'openlyrics-full.xml'].map((name) => fixture(name)),
      { progress: () => undefined, pause: () => Promise.resolve(), now: slicePerFile() },
    )
    expect(report.imported.map((file) => file.path)).toEqual(['river.cho', 'openlyrics-full.xml'])
    expect(report.refused).toEqual([
      { path: 'labels.txt', reason: `Could not be saved: ${SONG_STORAGE_FULL}` },
    ])
    expect(songs.customSongs.map((song) => song.title)).toEqual(['River of Peace', 'Morning Light'])
    expect(storedTitles()).toEqual(['River of Peace', 'Morning Light'])
  })
})
