import { hasChords, tidyLines, withoutChords } from './songChords'
import {
  ccliNumber,
  LANGUAGE_SONG_PREFIX,
  type SectionType,
  type Song,
  type SongDraft,
  type SongSection,
} from './songRecords'
import type { SongSlide } from './presenterSlides'
import { sectionSlides } from './songSlides'

/** The rules of the operator's song list and song editor, apart from any screen. */

/**
 * The editor's fields. A section's `text` is edited in ChordPro form ("[G]Amazing [D]grace"):
 * its chords where it has them, else its plain lyrics. Fields the editor does not show (the
 * sung order, languages) ride along in `kept` so an edit never drops them.
 */
export interface SongForm {
  title: string
  author: string
  year: string
  copyright: string
  ccli: string
  sections: SongSection[]
  kept?: Pick<Song, 'order' | 'language' | 'translationLanguage'> & { sectionCount: number }
}

const firstVerse = (): SongSection => ({ type: 'verse', label: 'Verse 1', text: '' })

export const emptySongForm = (): SongForm => ({
  title: '',
  author: '',
  year: '',
  copyright: '',
  ccli: '',
  sections: [firstVerse()],
})

export function songFormOf(song: Song): SongForm {
  const { order, language, translationLanguage } = song
  return {
    title: song.title,
    author: song.author ?? '',
    year: song.year === undefined ? '' : String(song.year),
    copyright: song.copyright ?? '',
    ccli: song.ccli ?? '',
    sections: song.sections.map(({ chords, ...section }) => ({
      ...section,
      text: chords ?? section.text,
    })),
    kept: { order, language, translationLanguage, sectionCount: song.sections.length },
  }
}

/** A section as the editor hands it in: plain lyrics in `text`, chords apart when it has any. */
function sectionOfForm(section: SongSection): SongSection {
  const edited = tidyLines(section.text)
  const read: SongSection = {
    type: section.type,
    label: section.label.trim() || section.type,
    text: tidyLines(withoutChords(edited)),
  }
  if (hasChords(edited)) read.chords = edited
  if (section.translation) read.translation = section.translation
  return read
}

/** The fields the form shows beside the lyrics, and those it carried unchanged. */
function formDetails(form: SongForm, sectionCount: number): Partial<SongDraft> {
  const details: Partial<SongDraft> = {}
  const author = form.author.trim()
  if (author !== '') details.author = author
  const copyright = form.copyright.trim()
  if (copyright !== '') details.copyright = copyright
  const ccli = ccliNumber(form.ccli)
  if (ccli !== undefined) details.ccli = ccli
  if (!form.kept) return details
  const { order, language, translationLanguage } = form.kept
  if (language) details.language = language
  if (translationLanguage) details.translationLanguage = translationLanguage
  // The sung order names sections by place: it holds only while no section was added or taken.
  if (order && sectionCount === form.kept.sectionCount) details.order = order
  return details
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
  const sections = form.sections.map(sectionOfForm).filter((section) => section.text !== '')
  if (sections.length === 0) {
    return {
      problem: {
        title: 'No lyrics added',
        message: 'Enter lyrics for at least one section before saving.',
      },
    }
  }
  const draft: SongDraft = { title, sections, ...formDetails(form, sections.length) }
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
  return { draft }
}

/** The song's slides in sung order, and more for a section too long for one. */
export function songSlides(song: Song): SongSlide[] {
  const order = song.order ?? song.sections.map((_, index) => index)
  return order.flatMap((index) => {
    const section = song.sections[index]
    if (!section) return []
    return sectionSlides(section, { verseRef: `song.${song.id}.${index}`, songTitle: song.title })
  })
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

/** The row's count: sections as sung when known, "tap to load" for a pack song not yet fetched. */
export function songRowCount(song: Song): string {
  if (song.sections.length === 0 && isLanguageSong(song)) return 'tap to load'
  return `${(song.order ?? song.sections).length} slides`
}
