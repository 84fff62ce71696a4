import { chordsMatching } from './songChords'

// Song and section records, and the checks every stored or edited song passes.

/**
 * The version written with every stored song. Version 1 records (no version) had no chords,
 * second language, credits or order; they read unchanged and are written back as version 2.
 */
export const SONG_RECORD_VERSION = 2

export const SECTION_TYPES = ['verse', 'chorus', 'bridge', 'intro', 'outro'] as const
export type SectionType = (typeof SECTION_TYPES)[number]

export interface SongSection {
  type: SectionType
  label: string
  /** Lines separated by line breaks; plain text, never markup. */
  text: string
  /**
   * The same lines with chords in ChordPro form ("[G]Amazing [D]grace"). `text` stays the plain
   * lyrics, so every reader that knows nothing of chords still shows the right words.
   */
  chords?: string
  /** The section in the song's second language, plain text. */
  translation?: string
}

export interface Song {
  id: string
  title: string
  /** The title in its native script; language-pack songs only. */
  nativeTitle?: string
  author?: string
  year?: number
  copyright?: string
  /** The licensing number, digits only. */
  ccli?: string
  /** Language codes of `text` and of the sections' `translation`, when known. */
  language?: string
  translationLanguage?: string
  /** Section indexes in the order they are sung (a chorus may repeat); all once when absent. */
  order?: number[]
  sections: SongSection[]
  isCustom?: boolean
  /** The language-pack song a custom song was edited from; it stands in for that song. */
  basedOn?: string
}

/** What an editor hands the store: a song without its id. */
export type SongDraft = Omit<Song, 'id' | 'isCustom' | 'basedOn'>

/** Between several authors in `author`; song files list them one by one. */
export const AUTHOR_SEPARATOR = '; '

/** The code song files give a language that is not known. */
export const UNDETERMINED_LANGUAGE = 'und'

export const CUSTOM_SONG_PREFIX = 'custom-'
export const LANGUAGE_SONG_PREFIX = 'lang-'

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

export function isSectionType(value: unknown): value is SectionType {
  return typeof value === 'string' && (SECTION_TYPES as readonly string[]).includes(value)
}

function trimmedText(value: unknown): string {
  return typeof value === 'string' ? value.trim() : ''
}

/** A stored section, or null when it has no text. */
export function validateSection(value: unknown): SongSection | null {
  if (!isRecord(value)) return null
  const text = trimmedText(value.text)
  if (text === '') return null
  const section: SongSection = {
    type: isSectionType(value.type) ? value.type : 'verse',
    label: trimmedText(value.label) || 'Verse',
    text,
  }
  const chords = chordsMatching(text, value.chords)
  if (chords !== undefined) section.chords = chords
  const translation = trimmedText(value.translation)
  if (translation !== '') section.translation = translation
  return section
}

export function validateSections(value: unknown): SongSection[] {
  if (!Array.isArray(value)) return []
  return value.map(validateSection).filter((section) => section !== null)
}

/** A stored order that names only existing sections; undefined when there is none to keep. */
function validateOrder(value: unknown, sectionCount: number): number[] | undefined {
  if (!Array.isArray(value) || value.length === 0) return undefined
  const valid = value.every(
    (index) => Number.isInteger(index) && index >= 0 && index < sectionCount,
  )
  return valid ? [...(value as number[])] : undefined
}

const OPTIONAL_TEXTS = ['copyright', 'language', 'translationLanguage'] as const

/** Credits, languages and order: the fields version 2 added, each checked on its own. */
function validateDetails(value: Record<string, unknown>, song: SongDraft): void {
  for (const key of OPTIONAL_TEXTS) {
    const text = trimmedText(value[key])
    if (text !== '') song[key] = text
  }
  const ccli = ccliNumber(value.ccli)
  if (ccli !== undefined) song.ccli = ccli
  const order = validateOrder(value.order, song.sections.length)
  if (order !== undefined) song.order = order
}

/** The digits of a licensing number, or undefined when it has none. */
export function ccliNumber(value: unknown): string | undefined {
  const text = typeof value === 'number' ? String(value) : trimmedText(value)
  const digits = text.replace(/\D/g, '')
  return digits === '' ? undefined : digits
}

/** The checked song fields, or null when the title is blank or no section has text. */
export function validateSong(value: unknown): SongDraft | null {
  if (!isRecord(value)) return null
  const title = trimmedText(value.title)
  const sections = validateSections(value.sections)
  if (title === '' || sections.length === 0) return null
  const song: SongDraft = { title, sections }
  const author = trimmedText(value.author)
  if (author !== '') song.author = author
  if (typeof value.year === 'number' && Number.isInteger(value.year) && value.year > 0) {
    song.year = value.year
  }
  validateDetails(value, song)
  return song
}

/** A stored custom song, or null: its id must carry the custom prefix. */
export function validateCustomSong(value: unknown): Song | null {
  if (!isRecord(value)) return null
  const { id } = value
  if (typeof id !== 'string' || !id.startsWith(CUSTOM_SONG_PREFIX)) return null
  const song = validateSong(value)
  if (!song) return null
  const custom: Song = { ...song, id, isCustom: true }
  const nativeTitle = trimmedText(value.nativeTitle)
  if (nativeTitle !== '') custom.nativeTitle = nativeTitle
  if (typeof value.basedOn === 'string' && value.basedOn.startsWith(LANGUAGE_SONG_PREFIX)) {
    custom.basedOn = value.basedOn
  }
  return custom
}

/** An edited or new song as it is stored: every field checked, trimmed, no empty ones. */
export function tidySong(draft: SongDraft): SongDraft {
  return validateSong(draft) ?? { title: draft.title.trim(), sections: [] }
}

/** A song as it is written to storage: the record version first, then its fields. */
export function storedSongRecord(song: Song): Song & { version: number } {
  return { version: SONG_RECORD_VERSION, ...song }
}
