// Song and section records, and the checks every stored or edited song passes.

export const SECTION_TYPES = ['verse', 'chorus', 'bridge', 'intro', 'outro'] as const
export type SectionType = (typeof SECTION_TYPES)[number]

export interface SongSection {
  type: SectionType
  label: string
  /** Lines separated by line breaks; plain text, never markup. */
  text: string
}

export interface Song {
  id: string
  title: string
  /** The title in its native script; language-pack songs only. */
  nativeTitle?: string
  author?: string
  year?: number
  sections: SongSection[]
  isCustom?: boolean
  /** The language-pack song a custom song was edited from; it stands in for that song. */
  basedOn?: string
}

/** What an editor hands the store: a song without its id. */
export type SongDraft = Omit<Song, 'id' | 'isCustom' | 'basedOn'>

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
  return {
    type: isSectionType(value.type) ? value.type : 'verse',
    label: trimmedText(value.label) || 'Verse',
    text,
  }
}

export function validateSections(value: unknown): SongSection[] {
  if (!Array.isArray(value)) return []
  return value.map(validateSection).filter((section) => section !== null)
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

/** An edited or new song as it is stored: trimmed text, no empty author. */
export function tidySong(draft: SongDraft): SongDraft {
  const song: SongDraft = {
    title: draft.title.trim(),
    sections: draft.sections.map((section) => ({
      type: section.type,
      label: section.label.trim(),
      text: section.text.trim(),
    })),
  }
  const author = draft.author?.trim() ?? ''
  if (author !== '') song.author = author
  if (draft.year !== undefined) song.year = draft.year
  return song
}
