import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { isDesktopShell } from '@/shell'
import { createSongLibrary } from '@/services/songLibrary.service'
import { moveLocalSongsInto } from '@/services/songLibraryMove'
import { failureText } from '@/utils/actionFailure'
import { BUILTIN_HYMNS, isBuiltinHymnId } from '@/utils/builtinHymns'
import { duplicateKey } from '@/utils/songMatching'
import {
  importSongFiles as runImport,
  type ChosenSongFile,
  type ImportReport,
  type ImportSteps,
} from '@/utils/songImport/importRun'
import { CUSTOM_SONG_PREFIX, tidySong, type Song, type SongDraft } from '@/utils/songRecords'
import { useLanguageSongsStore } from './languageSongs.store'

export type { Song, SongDraft, SongSection, SectionType } from '@/utils/songRecords'
export { SECTION_TYPES } from '@/utils/songRecords'
export { CUSTOM_SONGS_KEY, SONG_EDITS_KEY } from '@/services/songLibrary.service'

export const SONGS_NOT_STORED_MESSAGE =
  'Your songs could not be stored: they are kept only until the app closes.'

/**
 * What a save did: "added" a new custom song (also when a language-pack song was edited,
 * since packs are read-only), "updated" a custom song or a hymn's edit, or "unchanged" for
 * an unknown id. `stored` is false when the library refused the write.
 */
export interface SongSaveResult {
  outcome: 'added' | 'updated' | 'unchanged'
  song: Song | null
  stored: boolean
}

function firstOfEachId(songs: readonly Song[]): Song[] {
  const byId = new Map<string, Song>()
  for (const song of songs) if (!byId.has(song.id)) byId.set(song.id, song)
  return [...byId.values()]
}

const newCustomId = () => `${CUSTOM_SONG_PREFIX}${crypto.randomUUID()}`

export const useSongsStore = defineStore('songs', () => {
  const library = createSongLibrary()
  const languageSongs = useLanguageSongsStore()
  /** The user's songs as the library keeps them: custom songs, and hymn edits under the hymn's id. */
  const userSongs = ref<Song[]>([])
  const loadFailure = ref<string | null>(null)

  const customSongs = computed(() => userSongs.value.filter((song) => !isBuiltinHymnId(song.id)))
  const songEdits = computed<Record<string, Song>>(() =>
    Object.fromEntries(
      userSongs.value.filter((song) => isBuiltinHymnId(song.id)).map((song) => [song.id, song]),
    ),
  )

  const hymns = computed<Song[]>(() =>
    BUILTIN_HYMNS.map((hymn) => songEdits.value[hymn.id] ?? hymn),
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

  async function load(): Promise<void> {
    if (isDesktopShell) {
      // A move that fails is tried again at the next start; the local records stay until then.
      await moveLocalSongsInto(library).catch(() => undefined)
    }
    try {
      userSongs.value = firstOfEachId(await library.list())
    } catch (error) {
      loadFailure.value = failureText(error) ?? String(error)
    }
  }

  /** Settles when the stored songs are in; operations wait for it so none is overwritten. */
  const ready = load()

  function findSong(id: string): Song | undefined {
    return allSongs.value.find((song) => song.id === id)
  }

  function replaceInMemory(songs: readonly Song[]): void {
    const byId = new Map(userSongs.value.map((song) => [song.id, song]))
    for (const song of songs) byId.set(song.id, song)
    userSongs.value = [...byId.values()]
  }

  /** Keeps the song in memory whatever happens; false when the library refused it. */
  async function store(song: Song): Promise<boolean> {
    replaceInMemory([song])
    try {
      await library.saveMany([song])
      return true
    } catch {
      return false
    }
  }

  async function addCustomSong(song: Omit<Song, 'id' | 'isCustom'>): Promise<SongSaveResult> {
    await ready
    const added: Song = { ...song, id: newCustomId(), isCustom: true }
    return { outcome: 'added', song: added, stored: await store(added) }
  }

  function addSong(draft: SongDraft): Promise<SongSaveResult> {
    return addCustomSong(tidySong(draft))
  }

  /** Replaces a custom song's text; where it came from (pack song, native title) stays. */
  async function replaceCustomSong(existing: Song, draft: SongDraft): Promise<SongSaveResult> {
    const { basedOn, nativeTitle } = existing
    const song: Song = {
      ...tidySong(draft),
      ...(nativeTitle === undefined ? {} : { nativeTitle }),
      id: existing.id,
      isCustom: true,
      ...(basedOn === undefined ? {} : { basedOn }),
    }
    return { outcome: 'updated', song, stored: await store(song) }
  }

  /** A language pack is read-only: its edit becomes the user's own copy, made once. */
  function editPackSong(pack: Song, draft: SongDraft): Promise<SongSaveResult> {
    const copy = customSongs.value.find((song) => song.basedOn === pack.id)
    if (copy) return replaceCustomSong(copy, draft)
    const { nativeTitle } = pack
    return addCustomSong({
      ...tidySong(draft),
      ...(nativeTitle === undefined ? {} : { nativeTitle }),
      basedOn: pack.id,
    })
  }

  async function updateSong(id: string, draft: SongDraft): Promise<SongSaveResult> {
    await ready
    const custom = customSongs.value.find((song) => song.id === id)
    if (custom) return replaceCustomSong(custom, draft)
    if (isBuiltinHymnId(id)) {
      const song = { ...tidySong(draft), id }
      return { outcome: 'updated', song, stored: await store(song) }
    }
    const pack = languageSongs.allLanguageSongs.find((song) => song.id === id)
    if (pack) return editPackSong(pack, draft)
    return { outcome: 'unchanged', song: null, stored: true }
  }

  /**
   * Removes a custom song; built-in hymns stay, edited or not. False when the library refused;
   * the song is gone from this session all the same.
   */
  async function removeSong(id: string): Promise<boolean> {
    await ready
    if (isBuiltinHymnId(id)) return true
    userSongs.value = userSongs.value.filter((song) => song.id !== id)
    try {
      await library.remove(id)
      return true
    } catch {
      return false
    }
  }

  /** Adds songs all or nothing: when the library refuses them, none stays. */
  async function addSongs(drafts: SongDraft[]): Promise<void> {
    const added = drafts.map((draft) => ({ ...tidySong(draft), id: newCustomId(), isCustom: true }))
    await library.saveMany(added)
    replaceInMemory(added)
  }

  /** Imports song files into the library; songs it already holds are skipped. */
  async function importSongFiles(
    files: readonly ChosenSongFile[],
    steps: Omit<ImportSteps, 'existingKeys' | 'save'>,
  ): Promise<ImportReport> {
    await ready
    const existingKeys = new Set(allSongs.value.map(duplicateKey))
    return runImport(files, { ...steps, existingKeys, save: addSongs })
  }

  return {
    ready,
    library,
    loadFailure,
    customSongs,
    songEdits,
    allSongs,
    findSong,
    addSong,
    updateSong,
    removeSong,
    importSongFiles,
  }
})
