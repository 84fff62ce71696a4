import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { readStorageJson, writeStorageJson } from '@/storage'
import { BUILTIN_HYMNS, isBuiltinHymnId } from '@/utils/builtinHymns'
import {
  CUSTOM_SONG_PREFIX,
  tidySong,
  validateCustomSong,
  validateSong,
  type Song,
  type SongDraft,
} from '@/utils/songRecords'
import { useLanguageSongsStore } from './languageSongs.store'

export type { Song, SongDraft, SongSection, SectionType } from '@/utils/songRecords'
export { SECTION_TYPES } from '@/utils/songRecords'

export const CUSTOM_SONGS_KEY = 'kovalin:custom-songs'
export const SONG_EDITS_KEY = 'kovalin:song-edits'

export const SONGS_NOT_STORED_MESSAGE =
  'Storage is full: your songs are kept only until the app closes.'

/**
 * What a save did: "added" a new custom song (also when a language-pack song was edited,
 * since packs are read-only), "updated" a custom song or a hymn's edit, or "unchanged" for
 * an unknown id. `stored` is false when local storage refused the write.
 */
export interface SongSaveResult {
  outcome: 'added' | 'updated' | 'unchanged'
  song: Song | null
  stored: boolean
}

function loadCustomSongs(): Song[] {
  const stored = readStorageJson<unknown>(CUSTOM_SONGS_KEY, [])
  if (!Array.isArray(stored)) return []
  const songs = new Map<string, Song>()
  for (const value of stored) {
    const song = validateCustomSong(value)
    if (song && !songs.has(song.id)) songs.set(song.id, song)
  }
  return [...songs.values()]
}

function loadSongEdits(): Record<string, SongDraft> {
  const stored = readStorageJson<unknown>(SONG_EDITS_KEY, {})
  const edits: Record<string, SongDraft> = {}
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return edits
  for (const [id, value] of Object.entries(stored)) {
    const song = isBuiltinHymnId(id) ? validateSong(value) : null
    if (song) edits[id] = song
  }
  return edits
}

export const useSongsStore = defineStore('songs', () => {
  const languageSongs = useLanguageSongsStore()
  const customSongs = ref<Song[]>(loadCustomSongs())
  const songEdits = ref<Record<string, SongDraft>>(loadSongEdits())

  const hymns = computed<Song[]>(() =>
    BUILTIN_HYMNS.map((hymn) => {
      const edit = songEdits.value[hymn.id]
      return edit ? { ...edit, id: hymn.id } : hymn
    }),
  )

  // A pack song the user has edited is listed as the user's copy only.
  const editedPackSongs = computed(
    () => new Set(customSongs.value.map((song) => song.basedOn).filter((id) => id !== undefined)),
  )

  const allSongs = computed<Song[]>(() => [
    ...hymns.value,
    ...customSongs.value,
    ...languageSongs.allLanguageSongs.filter((song) => !editedPackSongs.value.has(song.id)),
  ])

  function findSong(id: string): Song | undefined {
    return allSongs.value.find((song) => song.id === id)
  }

  function save(): boolean {
    const write = () =>
      writeStorageJson(CUSTOM_SONGS_KEY, customSongs.value) &&
      writeStorageJson(SONG_EDITS_KEY, songEdits.value)
    return languageSongs.writeFreeingSpace(write)
  }

  function addCustomSong(song: Omit<Song, 'id' | 'isCustom'>): SongSaveResult {
    const added: Song = {
      ...song,
      id: `${CUSTOM_SONG_PREFIX}${crypto.randomUUID()}`,
      isCustom: true,
    }
    customSongs.value = [...customSongs.value, added]
    return { outcome: 'added', song: added, stored: save() }
  }

  function addSong(draft: SongDraft): SongSaveResult {
    return addCustomSong(tidySong(draft))
  }

  /** Replaces a custom song's text; where it came from (pack song, native title) stays. */
  function replaceCustomSong(existing: Song, draft: SongDraft): SongSaveResult {
    const { basedOn, nativeTitle } = existing
    const song: Song = {
      ...tidySong(draft),
      ...(nativeTitle === undefined ? {} : { nativeTitle }),
      id: existing.id,
      isCustom: true,
      ...(basedOn === undefined ? {} : { basedOn }),
    }
    customSongs.value = customSongs.value.map((other) => (other.id === song.id ? song : other))
    return { outcome: 'updated', song, stored: save() }
  }

  /** A language pack is read-only: its edit becomes the user's own copy, made once. */
  function editPackSong(pack: Song, draft: SongDraft): SongSaveResult {
    const copy = customSongs.value.find((song) => song.basedOn === pack.id)
    if (copy) return replaceCustomSong(copy, draft)
    const { nativeTitle } = pack
    return addCustomSong({
      ...tidySong(draft),
      ...(nativeTitle === undefined ? {} : { nativeTitle }),
      basedOn: pack.id,
    })
  }

  function updateSong(id: string, draft: SongDraft): SongSaveResult {
    const custom = customSongs.value.find((song) => song.id === id)
    if (custom) return replaceCustomSong(custom, draft)
    if (isBuiltinHymnId(id)) {
      const tidy = tidySong(draft)
      songEdits.value = { ...songEdits.value, [id]: tidy }
      return { outcome: 'updated', song: { ...tidy, id }, stored: save() }
    }
    const pack = languageSongs.allLanguageSongs.find((song) => song.id === id)
    if (pack) return editPackSong(pack, draft)
    return { outcome: 'unchanged', song: null, stored: save() }
  }

  /** Removes a custom song; built-in hymns stay. False when storage refused the write. */
  function removeSong(id: string): boolean {
    customSongs.value = customSongs.value.filter((song) => song.id !== id)
    return save()
  }

  return { customSongs, songEdits, allSongs, findSong, addSong, updateSong, removeSong }
})
