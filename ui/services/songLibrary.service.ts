import { strToU8, zipSync } from 'fflate'
import { invoke, isDesktopShell, type NativeSongFile, type StoredSong } from '@/shell'
import { readStorageJson, writeStorageJson } from '@/storage'
import { isBuiltinHymnId } from '@/utils/builtinHymns'
import type { SongFile } from '@/utils/songExport'
import { MAX_SONG_FILE_BYTES } from '@/utils/songImport'
import type { ChosenSongFile } from '@/utils/songImport/importRun'
import {
  storedSongRecord,
  validateCustomSong,
  validateSong,
  type Song,
  type SongDraft,
} from '@/utils/songRecords'

/**
 * Where the user's songs are kept (custom songs, and edits of built-in hymns under the hymn's id):
 * the desktop's database through the host's commands, or, in a browser without the desktop
 * shell, this window's local storage, in the two records it has always used. Song files come in
 * and go out through the same door: the host's chooser and writes, or the browser's picker and
 * downloads.
 */
export interface SongLibrary {
  /** Every stored song that passes the record checks. */
  list(): Promise<Song[]>
  /** Inserts or replaces each song by id, all or none; answers how many were saved. */
  saveMany(songs: readonly Song[]): Promise<number>
  remove(id: string): Promise<void>
  /**
   * Asks the user for song files, or a folder read through its subfolders (hidden files and
   * folders left out), and reads them, in name order.
   */
  chooseFiles(folder: boolean): Promise<ChosenSongFiles>
  /**
   * Saves the files into a folder, or one zip file. Answers where they went, or null when the
   * user cancelled; on the desktop a folder that already holds one of the names is refused with
   * nothing written.
   */
  exportFiles(files: readonly SongFile[], asZip: boolean): Promise<string | null>
}

export interface ChosenSongFiles {
  files: ChosenSongFile[]
  cancelled: boolean
}

export const CUSTOM_SONGS_KEY = 'kovalin:custom-songs'
export const SONG_EDITS_KEY = 'kovalin:song-edits'

/** The name a zip of songs goes to the downloads under. */
export const SONGS_ZIP_NAME = 'Kovalin songs.zip'

export const SONG_STORAGE_FULL =
  'The browser refused to store the songs. Free some space (for example remove a language pack) and try again.'

/** A stored song of the library: a custom song, or a built-in hymn's edit under the hymn's id. */
export function readLibrarySong(value: unknown): Song | null {
  const custom = validateCustomSong(value)
  if (custom) return custom
  const id = typeof value === 'object' && value !== null ? (value as { id?: unknown }).id : null
  if (typeof id !== 'string' || !isBuiltinHymnId(id)) return null
  const edit = validateSong(value)
  return edit && { ...edit, id }
}

/** Runs a storage step as the native commands answer: later, and a throw as a rejection. */
const settle = <T>(step: () => T): Promise<T> => new Promise<T>((resolve) => resolve(step()))

function readLocalSongs(): Song[] {
  const custom = readStorageJson<unknown>(CUSTOM_SONGS_KEY, [])
  const edits = readStorageJson<unknown>(SONG_EDITS_KEY, {})
  const songs = Array.isArray(custom) ? custom.map(readLibrarySong) : []
  if (typeof edits === 'object' && edits !== null && !Array.isArray(edits)) {
    for (const [id, edit] of Object.entries(edits)) songs.push(readLibrarySong({ ...edit, id }))
  }
  return songs.filter((song) => song !== null)
}

/** Custom songs as a list and hymn edits by id; both records are written, or neither changes. */
function writeLocalSongs(songs: readonly Song[]): void {
  const custom = songs.filter((song) => !isBuiltinHymnId(song.id)).map(storedSongRecord)
  const edits: Record<string, SongDraft> = {}
  for (const { id, ...edit } of songs) if (isBuiltinHymnId(id)) edits[id] = edit
  const previousCustom = readStorageJson<unknown>(CUSTOM_SONGS_KEY, [])
  if (!writeStorageJson(CUSTOM_SONGS_KEY, custom)) throw new Error(SONG_STORAGE_FULL)
  if (!writeStorageJson(SONG_EDITS_KEY, edits)) {
    writeStorageJson(CUSTOM_SONGS_KEY, previousCustom)
    throw new Error(SONG_STORAGE_FULL)
  }
}

function withReplaced(stored: readonly Song[], saved: readonly Song[]): Song[] {
  const byId = new Map(stored.map((song) => [song.id, song]))
  for (const song of saved) byId.set(song.id, song)
  return [...byId.values()]
}

function bytesOfBase64(text: string): Uint8Array {
  const binary = atob(text)
  const bytes = new Uint8Array(binary.length)
  for (let index = 0; index < binary.length; index += 1) bytes[index] = binary.charCodeAt(index)
  return bytes
}

function chosenFromHost(file: NativeSongFile): ChosenSongFile {
  if (file.bytes !== undefined) return { path: file.path, bytes: bytesOfBase64(file.bytes) }
  return { path: file.path, error: file.error ?? 'unreadable' }
}

// Code-unit order, as the host sorts its paths.
const byPath = (a: ChosenSongFile, b: ChosenSongFile) =>
  a.path < b.path ? -1 : a.path > b.path ? 1 : 0

/** A hidden file or folder inside the chosen folder is left out, as the desktop leaves it out. */
const isHiddenPath = (path: string) => path.split('/').some((part) => part.startsWith('.'))

/** The path inside the chosen folder (the browser starts it with the folder's own name). */
const pathInFolder = (file: File) => file.webkitRelativePath.split('/').slice(1).join('/')

async function chosenFromBrowser(file: File, folder: boolean): Promise<ChosenSongFile> {
  const path = (folder && pathInFolder(file)) || file.name
  if (file.size > MAX_SONG_FILE_BYTES) return { path, error: 'too-large' }
  try {
    return { path, bytes: new Uint8Array(await file.arrayBuffer()) }
  } catch {
    return { path, error: 'unreadable' }
  }
}

/** The browser's own file picker; null when it is closed without a choice. */
function pickBrowserFiles(folder: boolean): Promise<File[] | null> {
  return new Promise((resolve) => {
    const input = document.createElement('input')
    input.type = 'file'
    input.multiple = true
    input.webkitdirectory = folder
    input.addEventListener('change', () => resolve([...(input.files ?? [])]), { once: true })
    input.addEventListener('cancel', () => resolve(null), { once: true })
    input.click()
  })
}

async function chooseBrowserFiles(folder: boolean): Promise<ChosenSongFiles> {
  const picked = await pickBrowserFiles(folder)
  if (picked === null) return { files: [], cancelled: true }
  const visible = folder ? picked.filter((file) => !isHiddenPath(pathInFolder(file))) : picked
  const files = await Promise.all(visible.map((file) => chosenFromBrowser(file, folder)))
  return { files: files.sort(byPath), cancelled: false }
}

/** The browser keeps a download once the click is handled. */
function download(name: string, content: Blob): void {
  const address = URL.createObjectURL(content)
  const link = document.createElement('a')
  link.href = address
  link.download = name
  link.click()
  setTimeout(() => URL.revokeObjectURL(address), 0)
}

/** The browser has no folder to write into: each file, or one zip, goes to its downloads. */
function downloadFiles(files: readonly SongFile[], asZip: boolean): string {
  if (asZip) {
    const entries = Object.fromEntries(files.map((file) => [file.name, strToU8(file.text)]))
    download(SONGS_ZIP_NAME, new Blob([zipSync(entries)], { type: 'application/zip' }))
    return SONGS_ZIP_NAME
  }
  for (const file of files) download(file.name, new Blob([file.text], { type: 'application/xml' }))
  return 'your downloads'
}

/** The browser build's library: local storage. */
export function localSongLibrary(): SongLibrary {
  return {
    list: () => settle(readLocalSongs),
    saveMany: (songs) =>
      settle(() => {
        writeLocalSongs(withReplaced(readLocalSongs(), songs))
        return songs.length
      }),
    remove: (id) =>
      settle(() => writeLocalSongs(readLocalSongs().filter((song) => song.id !== id))),
    chooseFiles: chooseBrowserFiles,
    exportFiles: (files, asZip) => settle(() => downloadFiles(files, asZip)),
  }
}

/** The desktop's library: the songs table of the local database, through the host. */
export function nativeSongLibrary(): SongLibrary {
  return {
    list: async () =>
      (await invoke('list_songs')).map(readLibrarySong).filter((song) => song !== null),
    saveMany: async (songs) => {
      const stored: StoredSong[] = songs.map(storedSongRecord)
      return (await invoke('save_songs', { songs: stored })).saved
    },
    remove: async (id) => {
      await invoke('delete_song', { id })
    },
    // The host asks with the system's chooser and reads the files; the page never names a path.
    chooseFiles: async (folder) => {
      const chosen = await invoke('choose_song_files', { folder })
      return { files: chosen.files.map(chosenFromHost), cancelled: chosen.cancelled }
    },
    exportFiles: async (files, asZip) => {
      const written = await invoke('export_songs', { files: [...files], asZip })
      return written && written.path
    },
  }
}

/** The song library of this window: the desktop's database, else local storage. */
export function createSongLibrary(): SongLibrary {
  return isDesktopShell ? nativeSongLibrary() : localSongLibrary()
}
