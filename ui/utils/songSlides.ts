import { chordsOfPieces } from './songChords'
import type { SongSlide } from './presenterSlides'
import { splitToFit } from './slideFit'
import type { SongSection } from './songRecords'

/** How a song section becomes slides, with its chords and its second language. */

export interface SectionSlideBase {
  verseRef: string
  songTitle: string
}

/**
 * One slide, or several for a section too long for one. A section with a second language is
 * one slide, both texts shrinking together to fit, so no line loses its translation.
 */
export function sectionSlides(
  section: SongSection,
  base: SectionSlideBase,
  secondText?: string,
): SongSlide[] {
  const slide: SongSlide = {
    source: 'song',
    ...base,
    text: section.text,
    sectionLabel: section.label,
  }
  if (secondText) {
    return [{ ...slide, secondText, ...(section.chords ? { chords: section.chords } : {}) }]
  }
  const pieces = splitToFit(section.text)
  const chords = section.chords ? chordsOfPieces(section.chords, pieces) : []
  return pieces.map((text, index) => {
    const pieceChords = chords[index]
    return pieceChords ? { ...slide, text, chords: pieceChords } : { ...slide, text }
  })
}
