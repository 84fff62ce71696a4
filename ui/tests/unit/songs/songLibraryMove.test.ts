import { beforeEach, describe, expect, it } from 'vitest'
import { CUSTOM_SONGS_KEY, SONG_EDITS_KEY, type SongLibrary } from '@/services/songLibrary.service'
import { moveLocalSongsInto } from '@/services/songLibraryMove'
import type { Song } from '@/utils/songRecords'

const verse = [{ type: 'verse' as const, label: 'Verse 1', text: 'Line' }]

/**
 * The desktop's database stands in as a map: the host that keeps it cannot run here. It can
 * be told to stop after some writes, as a move cut short by a crash or a full disk would.
 */
function databaseLibrary(stopAfter = Infinity) {
  const rows = new Map<string, Song>()
  let writes = 0
  const library: SongLibrary = {
    list: () => Promise.resolve([...rows.values()]),
    saveMany: (songs) =>
      new Promise((resolve) => {
        for (const song of songs) {
          if (writes++ >= stopAfter) throw new Error('The database stopped.')
          rows.set(song.id, song)
        }
        resolve(songs.length)
      }),
    remove: (id) => Promise.resolve(void rows.delete(id)),
    chooseFiles: () => Promise.resolve({ files: [], cancelled: true }),
    exportFiles: () => Promise.resolve(null),
  }
  return { library, rows }
}

const localSongs = [
  { id: 'custom-a', title: 'A', sections: verse, isCustom: true },
  { id: 'custom-b', title: 'B', sections: verse, isCustom: true },
  { id: 'custom-c', title: 'C', sections: verse, isCustom: true },
]

beforeEach(() => {
  localStorage.clear()
  localStorage.setItem(CUSTOM_SONGS_KEY, JSON.stringify(localSongs))
  localStorage.setItem(
    SONG_EDITS_KEY,
    JSON.stringify({ 'amazing-grace': { title: 'Grace', sections: verse } }),
  )
})

describe('moving songs from local storage into the database', () => {
  it('moves every song and hymn edit, then removes the local records', async () => {
    const { library, rows } = databaseLibrary()
    expect(await moveLocalSongsInto(library)).toBe(4)
    expect([...rows.keys()].sort()).toEqual(['amazing-grace', 'custom-a', 'custom-b', 'custom-c'])
    expect(rows.get('custom-b')).toMatchObject({ title: 'B', sections: verse })
    expect([localStorage.getItem(CUSTOM_SONGS_KEY), localStorage.getItem(SONG_EDITS_KEY)]).toEqual([
      null,
      null,
    ])
  })

  it('keeps the local records when it stops half-way, and the next start finishes it', async () => {
    const broken = databaseLibrary(2)
    await expect(moveLocalSongsInto(broken.library)).rejects.toThrow('The database stopped.')
    expect(JSON.parse(localStorage.getItem(CUSTOM_SONGS_KEY)!)).toHaveLength(3)

    // The next start finds two songs already there, one edited since: it is not overwritten.
    const { library, rows } = databaseLibrary()
    for (const song of broken.rows.values()) rows.set(song.id, song)
    const firstId = [...rows.keys()][0]!
    rows.set(firstId, { ...rows.get(firstId)!, title: 'Edited since' })
    expect(await moveLocalSongsInto(library)).toBe(2)
    expect(rows.size).toBe(4)
    expect(rows.get(firstId)?.title).toBe('Edited since')
    expect(localStorage.getItem(CUSTOM_SONGS_KEY)).toBeNull()
  })

  it('removes nothing when the database does not hold every song afterwards', async () => {
    const { library } = databaseLibrary()
    const forgetful: SongLibrary = { ...library, list: () => Promise.resolve([]) }
    await expect(moveLocalSongsInto(forgetful)).rejects.toThrow(
      '4 songs did not reach the database.',
    )
    expect(localStorage.getItem(CUSTOM_SONGS_KEY)).not.toBeNull()
    expect(localStorage.getItem(SONG_EDITS_KEY)).not.toBeNull()
  })

  it('does nothing when there is nothing to move', async () => {
    localStorage.clear()
    const { library, rows } = databaseLibrary()
    expect(await moveLocalSongsInto(library)).toBe(0)
    expect(rows.size).toBe(0)
  })
})
