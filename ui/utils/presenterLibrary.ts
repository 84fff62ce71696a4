import type { BibleBook, BibleChapter } from '@/services/bible.service'
import type { ScriptureSlide } from './presenterSlides'
import { splitLongSlides } from './slideFit'

/** The rules by which the operator's library turns a chapter into slides and finds books. */

/** A chapter answer that holds no verse: presenting it would wipe the live screen. */
export class EmptyChapterError extends Error {
  constructor(label: string) {
    super(`${label} has no verses in this translation.`)
    this.name = 'EmptyChapterError'
  }
}

/**
 * One slide per verse, in verse order, and more for a verse too long for one; an answer
 * without verses is refused.
 */
export function chapterSlides(chapter: BibleChapter, label: string): ScriptureSlide[] {
  if (chapter.verses.length === 0) throw new EmptyChapterError(label)
  const verses = [...chapter.verses].sort((a, b) => a.verse - b.verse)
  return splitLongSlides(
    verses.map((verse) => ({
      source: 'scripture',
      verseRef: `${verse.book}.${verse.chapter}.${verse.verse}`,
      text: verse.text,
      book: verse.book,
      chapter: verse.chapter,
      verse: verse.verse,
    })),
  )
}

export const chapterLabel = (book: BibleBook, chapter: number): string =>
  `${book.longName} ${chapter}`

/** The message under "Could not load chapter". */
export function chapterFailureMessage(error: unknown): string {
  const message = error instanceof Error ? error.message.trim() : ''
  return message || 'Try another translation in Settings.'
}

export const isAbortError = (error: unknown): boolean =>
  error instanceof Error && error.name === 'AbortError'

export interface StagePlacement {
  scale: number
  left: number
  top: number
}

export const STAGE_WIDTH = 1920
export const STAGE_HEIGHT = 1080

/** The 1920 × 1080 reference stage scaled to fit the preview box and centred in it. */
export function stagePlacement(boxWidth: number, boxHeight: number): StagePlacement {
  const scale = Math.max(0, Math.min(boxWidth / STAGE_WIDTH, boxHeight / STAGE_HEIGHT))
  return {
    scale,
    left: Math.max(0, (boxWidth - STAGE_WIDTH * scale) / 2),
    top: Math.max(0, (boxHeight - STAGE_HEIGHT * scale) / 2),
  }
}

const MIN_PREVIEW_HEIGHT = 220
const ROOM_BELOW_PREVIEW = 180
const UNMEASURED_COLUMN_HEIGHT = 720

/** An explicit preview height kept inside 220 … max(220, column height − 180), in whole pixels. */
export function clampPreviewHeight(height: number, columnHeight: number | null): number {
  const column = columnHeight && columnHeight > 0 ? columnHeight : UNMEASURED_COLUMN_HEIGHT
  const highest = Math.max(MIN_PREVIEW_HEIGHT, column - ROOM_BELOW_PREVIEW)
  return Math.round(Math.min(Math.max(height, MIN_PREVIEW_HEIGHT), highest))
}

export const MAX_BACKGROUND_IMAGE_BYTES = 2_500_000

/** Why a chosen file cannot become the background, or null when it can. */
export function backgroundImportProblem(file: { type: string; size: number }): string | null {
  if (!file.type.startsWith('image/')) return 'Choose an image file.'
  if (file.size > MAX_BACKGROUND_IMAGE_BYTES) return 'Use an image smaller than 2.5 MB.'
  return null
}

/** A dimmed, covering image background built from an imported file's data URL. */
export const imageBackground = (dataUrl: string): string =>
  `linear-gradient(rgba(2, 6, 23, 0.32), rgba(2, 6, 23, 0.32)), url("${dataUrl}") center / cover`

const HEX_COLOUR = /^#[0-9a-f]{6}$/i

/** The colour picker's value: the custom background when it is a plain colour. */
export const pickerColour = (customBackground: string): string =>
  HEX_COLOUR.test(customBackground) ? customBackground : '#111827'
