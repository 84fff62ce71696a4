import {
  LANGUAGE_SONG_PREFIX,
  type SectionType,
  type Song,
  type SongDraft,
  type SongSection,
} from './songRecords'
import type { SongSlide } from './presenterSlides'
import { splitLongSlides } from './slideFit'

/** The rules of the operator's song list and song editor, apart from any screen. */

export interface SongForm {
  title: string
  author: string
  year: string
  sections: SongSection[]
}

const firstVerse = (): SongSection => ({ type: 'verse', label: 'Verse 1', text: '' })

export const emptySongForm = (): SongForm => ({
  title: '',
  author: '',
  year: '',
  sections: [firstVerse()],
})

export function songFormOf(song: Song): SongForm {
  return {
    title: song.title,
    author: song.author ?? '',
    year: song.year === undefined ? '' : String(song.year),
    sections: song.sections.map((section) => ({ ...section })),
  }
}

function newSection(type: SectionType, label: string): SongSection {
  return { type, label, text: '' }
}

/** The section "Add section" appends: a chorus first, then verses up to three, bridge, outro. */
export function nextSection(sections: readonly SongSection[]): SongSection {
  const has = (type: SectionType) => sections.some((section) => section.type === type)
  const verses = sections.filter((section) => section.type === 'verse').length
  const nextVerse = () => newSection('verse', `Verse ${verses + 1}`)
  if (!has('chorus')) return newSection('chorus', 'Chorus')
  if (verses < 3) return nextVerse()
  if (!has('bridge')) return newSection('bridge', 'Bridge')
  if (!has('outro')) return newSection('outro', 'Outro')
  return nextVerse()
}

/** Removing the last section leaves one empty first verse rather than none. */
export function withoutSection(sections: readonly SongSection[], index: number): SongSection[] {
  if (sections.length <= 1) return [firstVerse()]
  return sections.filter((_, i) => i !== index)
}

export interface FormProblem {
  title: string
  message: string
}

export type FormReading = { draft: SongDraft } | { problem: FormProblem } | null

/** The year's leading base-10 digits; null when they give no year of 1 or more. */
export function readYear(text: string): number | null {
  const year = Number.parseInt(text, 10)
  return Number.isInteger(year) && year >= 1 ? year : null
}

/** The draft a form saves, a problem to show, or null when there is no title yet. */
export function readSongForm(form: SongForm): FormReading {
  const title = form.title.trim()
  if (title === '') return null
  const sections = form.sections
    .map((section) => ({
      type: section.type,
      label: section.label.trim() || section.type,
      text: section.text.trim(),
    }))
    .filter((section) => section.text !== '')
  if (sections.length === 0) {
    return {
      problem: {
        title: 'No lyrics added',
        message: 'Enter lyrics for at least one section before saving.',
      },
    }
  }
  const draft: SongDraft = { title, sections }
  const yearText = form.year.trim()
  if (yearText !== '') {
    const year = readYear(yearText)
    if (year === null) {
      return {
        problem: { title: 'Invalid year', message: 'Enter a valid year or leave it blank.' },
      }
    }
    draft.year = year
  }
  const author = form.author.trim()
  if (author !== '') draft.author = author
  return { draft }
}

/** One slide per section, in order, and more for a section too long for one. */
export function songSlides(song: Song): SongSlide[] {
  return splitLongSlides(
    song.sections.map((section, index) => ({
      source: 'song',
      verseRef: `song.${song.id}.${index}`,
      text: section.text,
      songTitle: song.title,
      sectionLabel: section.label,
    })),
  )
}

export const isLanguageSong = (song: Song): boolean => song.id.startsWith(LANGUAGE_SONG_PREFIX)

/** Whether the presentation holds any slide of this song. */
export const presentsSong = (slides: readonly { verseRef: string }[], songId: string): boolean =>
  slides.some((slide) => slide.verseRef.startsWith(`song.${songId}.`))

/** The row's second line: the native-script title, else author and year. */
export function songRowDetail(song: Song): string {
  if (song.nativeTitle) return song.nativeTitle
  return [song.author, song.year].filter((part) => part !== undefined && part !== '').join(' · ')
}

/** The row's count: slides when known, "tap to load" for a pack song not yet fetched. */
export function songRowCount(song: Song): string {
  if (song.sections.length === 0 && isLanguageSong(song)) return 'tap to load'
  return `${song.sections.length} slides`
}
