import type { SongSection } from './songRecords'

// Rules for the song-pack repository's files: which paths are songs, what their names say,
// how a song text becomes sections, and how the per-language cache stays small.

export const PACK_LANGUAGES = ['Malayalam', 'Tamil', 'Hindi'] as const
export type PackLanguage = (typeof PACK_LANGUAGES)[number]

/** At most this many parsed songs are kept per language. */
export const SONG_CACHE_LIMIT = 150

export interface SongIndexEntry {
  id: string
  /** The Latin-script part of the title. */
  title: string
  /** The native-script part of the title; empty when there is none. */
  nativeTitle: string
  language: PackLanguage
  /** Path of the song's text file in the repository, "txt/…". */
  filePath: string
}

const NATIVE_SCRIPT = /[\u0900-\u097F\u0D00-\u0D7F\u0B80-\u0BFF]/
const SONG_FOLDER = 'txt/'
const FILE_NAME = new RegExp(
  `^\\d+\\s+(.+?)\\s+VV\\s+(?:${PACK_LANGUAGES.join('|')})\\s+\\d{4}\\s+(\\d+)$`,
  'u',
)
const NUMBERED_LINE = /^(\d+)\s+/

export function isPackLanguage(value: unknown): value is PackLanguage {
  return typeof value === 'string' && (PACK_LANGUAGES as readonly string[]).includes(value)
}

export function hasNativeScript(text: string): boolean {
  return NATIVE_SCRIPT.test(text)
}

export function languageSongId(language: PackLanguage, songNumber: string): string {
  return `lang-${language.toLowerCase()}-${songNumber}`
}

/** Whether a tree entry is one of the language's song files. */
export function isPackSongPath(entry: { type?: unknown; path?: unknown }, language: PackLanguage) {
  return (
    entry.type === 'blob' &&
    typeof entry.path === 'string' &&
    entry.path.startsWith(SONG_FOLDER) &&
    entry.path.includes(`VV ${language}`)
  )
}

/** "Name Native" → the Latin part and the native part; a title without a Latin lead stays whole. */
function splitTitle(text: string): { title: string; nativeTitle: string } {
  const nativeAt = text.search(NATIVE_SCRIPT)
  if (nativeAt <= 0) return { title: text, nativeTitle: '' }
  return { title: text.slice(0, nativeAt).trim(), nativeTitle: text.slice(nativeAt).trim() }
}

/** The index entry a song file's path names, or null when the name is not of the song form. */
export function indexEntryOf(filePath: string, language: PackLanguage): SongIndexEntry | null {
  const name = filePath.replace(/^txt\//, '').replace(/\.txt$/, '')
  const match = FILE_NAME.exec(name)
  if (!match) return null
  const [, rawTitle = '', songNumber = ''] = match
  const wholeTitle = rawTitle.trim()
  const { title, nativeTitle } = splitTitle(wholeTitle)
  return {
    id: languageSongId(language, songNumber),
    title: title || wholeTitle,
    nativeTitle,
    language,
    filePath,
  }
}

/** The pack's index from the repository's file paths: song files only, the first of each id. */
export function packIndexOf(
  tree: readonly { type?: unknown; path?: unknown }[],
  language: PackLanguage,
): SongIndexEntry[] {
  const entries = new Map<string, SongIndexEntry>()
  for (const item of tree) {
    if (!isPackSongPath(item, language)) continue
    const entry = indexEntryOf(item.path as string, language)
    if (entry && !entries.has(entry.id)) entries.set(entry.id, entry)
  }
  return [...entries.values()]
}

/** Why a fetched body is not a song text, or null when it is one. */
export function songTextProblem(text: string): string | null {
  if (text.trim() === '') return 'The song file is empty.'
  if (/^\s*<(!doctype|html|head|body)\b/i.test(text)) return 'The song file is a web page.'
  return null
}

function blocksOf(text: string): string[][] {
  const blocks: string[][] = []
  let current: string[] = []
  for (const line of text.split(/\r\n|\r|\n/)) {
    const trimmed = line.trim()
    if (trimmed !== '') {
      current.push(trimmed)
    } else if (current.length > 0) {
      blocks.push(current)
      current = []
    }
  }
  if (current.length > 0) blocks.push(current)
  return blocks
}

/**
 * Sections of a song text: numbered blocks become verses (the first of each number), the
 * first unnumbered block the chorus. Where the text has native script, transliterated lines
 * are dropped.
 */
export function parseSongText(text: string): SongSection[] {
  const blocks = blocksOf(text)
  const nativeOnly = blocks.some((block) => block.some(hasNativeScript))
  const survives = (line: string) => line !== '' && (!nativeOnly || hasNativeScript(line))
  const takenNumbers = new Set<number>()
  const sections: SongSection[] = []
  let hasChorus = false
  for (const block of blocks) {
    const numbered = NUMBERED_LINE.exec(block[0] ?? '')
    if (numbered) {
      const number = Number(numbered[1])
      const lines = block.map((line) => line.replace(NUMBERED_LINE, '')).filter(survives)
      if (takenNumbers.has(number) || lines.length === 0) continue
      takenNumbers.add(number)
      sections.push({ type: 'verse', label: `Verse ${number}`, text: lines.join('\n') })
    } else if (!hasChorus) {
      const lines = block.filter(survives)
      if (lines.length === 0) continue
      hasChorus = true
      sections.push({ type: 'chorus', label: 'Chorus', text: lines.join('\n') })
    }
  }
  if (sections.length > 0) return sections
  return [{ type: 'verse', label: 'Verse 1', text: text.replace(/\r\n?/g, '\n').trim() }]
}

/** Drops the songs cached first until there is room for one more. */
export function evictForOneMore<T>(cache: Record<string, T>, limit = SONG_CACHE_LIMIT): string[] {
  const ids = Object.keys(cache)
  const evicted = ids.slice(0, Math.max(0, ids.length - limit + 1))
  for (const id of evicted) delete cache[id]
  return evicted
}
