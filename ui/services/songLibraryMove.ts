import { removeStorage } from '@/storage'
import {
  CUSTOM_SONGS_KEY,
  SONG_EDITS_KEY,
  localSongLibrary,
  type SongLibrary,
} from './songLibrary.service'

/**
 * The desktop keeps the user's songs in its database; older versions kept them in local
 * storage, whose quota cannot hold a church's library. This moves them once, at start: the
 * songs the database lacks are written, the database is read back, and only when it holds
 * every one are the local-storage records removed. A move that stops half-way loses nothing
 * and is finished by the next start; a song edited in the database since is never overwritten.
 */
export async function moveLocalSongsInto(target: SongLibrary): Promise<number> {
  const local = await localSongLibrary().list()
  if (local.length === 0) return 0
  const kept = new Set((await target.list()).map((song) => song.id))
  const missing = local.filter((song) => !kept.has(song.id))
  if (missing.length > 0) await target.saveMany(missing)
  const stored = new Set((await target.list()).map((song) => song.id))
  const lost = local.filter((song) => !stored.has(song.id))
  if (lost.length > 0) throw new Error(`${lost.length} songs did not reach the database.`)
  removeStorage(CUSTOM_SONGS_KEY)
  removeStorage(SONG_EDITS_KEY)
  return missing.length
}
