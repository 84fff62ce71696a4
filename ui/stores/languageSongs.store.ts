import { defineStore } from 'pinia'
import { computed, reactive, ref } from 'vue'
import { attemptStorageWrites, readStorageJson, removeStorage, writeStorageJson } from '@/storage'
import { songPackService } from '@/services/songPack.service'
import { validateSections, type Song, type SongSection } from '@/utils/songRecords'
import {
  PACK_LANGUAGES,
  evictForOneMore,
  isPackLanguage,
  packIndexOf,
  parseSongText,
  songTextProblem,
  type PackLanguage,
  type SongIndexEntry,
} from '@/utils/songPackFiles'

export { PACK_LANGUAGES, type PackLanguage, type SongIndexEntry } from '@/utils/songPackFiles'

export type PackStatus = 'idle' | 'downloading' | 'ready' | 'error'

export interface PackState {
  status: PackStatus
  songs: SongIndexEntry[]
  error: string | null
  /** When this window downloaded the pack; not stored. */
  downloadedAt: string | null
}

type SongCache = Record<string, SongSection[]>

export const ENABLED_PACKS_KEY = 'kovalin:lang-packs:enabled'
export const packMetaKey = (language: PackLanguage) =>
  `kovalin:lang-packs:${language.toLowerCase()}:meta`
export const packContentKey = (language: PackLanguage) =>
  `kovalin:lang-packs:${language.toLowerCase()}:content`

export const DOWNLOAD_FAILED_MESSAGE = 'Download failed. Check your connection.'
export const packNotStoredMessage = (language: PackLanguage) =>
  `Not enough storage space on this device to keep the ${language} pack. Remove another pack and try again.`
export const SONGS_KEPT_FOR_SESSION_NOTICE =
  'Storage is full: some downloaded songs are kept only until the app closes.'

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function loadEnabled(): Set<PackLanguage> {
  const stored = readStorageJson<unknown>(ENABLED_PACKS_KEY, [])
  return new Set(Array.isArray(stored) ? stored.filter(isPackLanguage) : [])
}

function validIndexEntry(value: unknown, language: PackLanguage): SongIndexEntry | null {
  if (!isRecord(value)) return null
  const { id, title, nativeTitle, filePath } = value
  if (typeof id !== 'string' || typeof title !== 'string' || typeof filePath !== 'string') {
    return null
  }
  const native = typeof nativeTitle === 'string' ? nativeTitle : ''
  return { id, title, nativeTitle: native, language, filePath }
}

/** A stored index, entries checked one by one; the first of each id is kept. */
function loadIndex(language: PackLanguage): SongIndexEntry[] {
  const stored = readStorageJson<unknown>(packMetaKey(language), [])
  if (!Array.isArray(stored)) return []
  const entries = new Map<string, SongIndexEntry>()
  for (const value of stored) {
    const entry = validIndexEntry(value, language)
    if (entry && !entries.has(entry.id)) entries.set(entry.id, entry)
  }
  return [...entries.values()]
}

function loadCache(language: PackLanguage): SongCache {
  const stored = readStorageJson<unknown>(packContentKey(language), {})
  const cache: SongCache = {}
  if (!isRecord(stored)) return cache
  for (const [id, value] of Object.entries(stored)) {
    const sections = validateSections(value)
    if (sections.length > 0) cache[id] = sections
  }
  return cache
}

function idlePack(): PackState {
  return { status: 'idle', songs: [], error: null, downloadedAt: null }
}

function startingPack(language: PackLanguage, enabled: Set<PackLanguage>): PackState {
  if (!enabled.has(language)) return idlePack()
  return { ...idlePack(), status: 'ready', songs: loadIndex(language) }
}

function perLanguage<T>(make: (language: PackLanguage) => T): Record<PackLanguage, T> {
  return Object.fromEntries(PACK_LANGUAGES.map((language) => [language, make(language)])) as Record<
    PackLanguage,
    T
  >
}

function errorText(error: unknown): string {
  return error instanceof Error && error.message !== '' ? error.message : DOWNLOAD_FAILED_MESSAGE
}

export const useLanguageSongsStore = defineStore('languageSongs', () => {
  const enabled = reactive(loadEnabled())
  const packs = reactive(perLanguage((language) => startingPack(language, enabled)))
  const content = reactive(perLanguage(loadCache))
  /** Set when something downloaded could not be stored and lives only in this window. */
  const storageNotice = ref<string | null>(null)
  // Bumped by every download and removal, so an answer for a replaced pack is dropped.
  const generations = perLanguage(() => 0)

  /** Drops the first-cached song of the fullest cache (never `keepId`); false when none is left. */
  function evictOldestCachedSong(keepId?: string): boolean {
    const fullest = [...PACK_LANGUAGES]
      .map((language) => ({ language, ids: Object.keys(content[language]) }))
      .map(({ language, ids }) => ({ language, ids: ids.filter((id) => id !== keepId) }))
      .sort((a, b) => b.ids.length - a.ids.length)[0]
    const oldest = fullest?.ids[0]
    if (!fullest || oldest === undefined) return false
    delete content[fullest.language][oldest]
    writeStorageJson(packContentKey(fullest.language), content[fullest.language])
    return true
  }

  /**
   * Runs a storage write; while it fails (local storage is small and shared), evicts the
   * oldest cached song and tries again. False when nothing is left to evict.
   */
  function writeFreeingSpace(write: () => boolean, keepId?: string): boolean {
    return attemptStorageWrites(() => {
      while (!write()) {
        if (!evictOldestCachedSong(keepId)) return false
      }
      return true
    })
  }

  function saveEnabled(): boolean {
    return writeFreeingSpace(() =>
      writeStorageJson(
        ENABLED_PACKS_KEY,
        PACK_LANGUAGES.filter((language) => enabled.has(language)),
      ),
    )
  }

  function forgetPack(language: PackLanguage, state: PackState) {
    generations[language] += 1
    packs[language] = state
    enabled.delete(language)
    saveEnabled()
    removeStorage(packMetaKey(language))
    removeStorage(packContentKey(language))
    content[language] = {}
  }

  /** Stores the index and the enabled list; a pack that could not be stored is not ready. */
  function keepPack(language: PackLanguage, songs: SongIndexEntry[]) {
    enabled.add(language)
    const stored =
      writeFreeingSpace(() => writeStorageJson(packMetaKey(language), songs)) && saveEnabled()
    if (!stored) {
      forgetPack(language, {
        ...idlePack(),
        status: 'error',
        error: packNotStoredMessage(language),
      })
      return
    }
    const downloadedAt = new Date().toISOString()
    packs[language] = { status: 'ready', songs, error: null, downloadedAt }
  }

  async function downloadPack(language: PackLanguage): Promise<void> {
    generations[language] += 1
    const generation = generations[language]
    packs[language] = { ...packs[language], status: 'downloading', error: null }
    try {
      const tree = await songPackService.fetchRepositoryTree()
      if (generation !== generations[language]) return
      keepPack(language, packIndexOf(tree, language))
    } catch (error) {
      if (generation !== generations[language]) return
      packs[language] = { ...packs[language], status: 'error', error: errorText(error) }
    }
  }

  function removePack(language: PackLanguage) {
    forgetPack(language, idlePack())
  }

  /** Frees the space of every downloaded song text; the packs stay and fetch them again. */
  function clearCachedSongs(): void {
    for (const language of PACK_LANGUAGES) {
      content[language] = {}
      removeStorage(packContentKey(language))
    }
  }

  function cacheSong(language: PackLanguage, id: string, sections: SongSection[]) {
    const cache = content[language]
    evictForOneMore(cache)
    cache[id] = sections
    const stored = writeFreeingSpace(() => writeStorageJson(packContentKey(language), cache), id)
    if (!stored) storageNotice.value = SONGS_KEPT_FOR_SESSION_NOTICE
  }

  /** Cached sections, or fetched, parsed and cached; rejects when the text cannot be had. */
  async function getSongSections(entry: SongIndexEntry): Promise<SongSection[]> {
    const { language, id } = entry
    const cached = content[language][id]
    if (cached) return cached
    const generation = generations[language]
    const text = await songPackService.fetchSongText(entry.filePath)
    const problem = songTextProblem(text)
    if (problem !== null) throw new Error(problem)
    const sections = parseSongText(text)
    // A pack removed (or downloaded again) meanwhile keeps nothing of the old answer.
    if (generation === generations[language] && packs[language].status === 'ready') {
      cacheSong(language, id, sections)
    }
    return sections
  }

  async function loadSongById(id: string): Promise<SongSection[]> {
    for (const language of PACK_LANGUAGES) {
      const entry = packs[language].songs.find((song) => song.id === id)
      if (entry) return getSongSections(entry)
    }
    return []
  }

  const allLanguageSongs = computed<Song[]>(() =>
    PACK_LANGUAGES.filter((language) => packs[language].status === 'ready').flatMap((language) =>
      packs[language].songs.map((entry) => {
        const song: Song = {
          id: entry.id,
          title: entry.title || entry.nativeTitle,
          author: `${language} Worship`,
          isCustom: false,
          sections: content[language][entry.id] ?? [],
        }
        if (entry.nativeTitle !== '') song.nativeTitle = entry.nativeTitle
        return song
      }),
    ),
  )

  return {
    packs,
    enabled,
    storageNotice,
    allLanguageSongs,
    downloadPack,
    removePack,
    getSongSections,
    loadSongById,
    clearCachedSongs,
    writeFreeingSpace,
  }
})
