/**
 * Chords live beside a song's lyrics in ChordPro form: each chord in brackets right before the
 * syllable it is played on ("[G]Amazing [D]grace"). The lyrics without the brackets are the
 * section's plain text, which the audience sees.
 */

const CHORD_MARK = /\[([^\]\n]*)\]/g

/** The lyrics of a ChordPro text: every bracketed chord removed. */
export function withoutChords(chordText: string): string {
  return chordText.replace(CHORD_MARK, '')
}

export function hasChords(chordText: string): boolean {
  return /\[[^\]\n]+\]/.test(chordText)
}

/** A chord and the lyrics it is played over, up to the next chord. */
export interface ChordedPart {
  chord: string
  lyrics: string
}

/** One line split at its chords; a line without chords is one part with an empty chord. */
export function chordedParts(line: string): ChordedPart[] {
  const parts: ChordedPart[] = []
  let chord = ''
  let start = 0
  for (const match of line.matchAll(CHORD_MARK)) {
    const lyrics = line.slice(start, match.index)
    if (lyrics !== '' || chord !== '') parts.push({ chord, lyrics })
    chord = match[1]!.trim()
    start = match.index + match[0].length
  }
  parts.push({ chord, lyrics: line.slice(start) })
  return parts
}

/** Lines trimmed at both ends and joined by single line breaks, as stored lyrics are kept. */
export function tidyLines(text: string): string {
  return text
    .split(/\r\n|\r|\n/)
    .map((line) => line.trim())
    .join('\n')
    .trim()
}

/**
 * The chords to keep for a section: its ChordPro text when it holds a chord and its lyrics are
 * the section's text; undefined otherwise, so the plain text always wins.
 */
export function chordsMatching(text: string, chordText: unknown): string | undefined {
  if (typeof chordText !== 'string' || !hasChords(chordText)) return undefined
  const tidy = tidyLines(chordText)
  return tidyLines(withoutChords(tidy)) === text ? tidy : undefined
}

/**
 * The chords of each piece of a section cut into several slides. A piece made of whole lines
 * gets those lines' chords; a piece cut inside a line gets none rather than misplaced ones.
 */
export function chordsOfPieces(
  chordText: string,
  pieces: readonly string[],
): (string | undefined)[] {
  const chordLines = chordText.split('\n')
  let next = 0
  return pieces.map((piece) => {
    const lines = piece.split('\n')
    const found = chordLines.slice(next, next + lines.length)
    const matches =
      found.length === lines.length &&
      found.every((line, index) => tidyLines(withoutChords(line)) === lines[index]!.trim())
    if (!matches) return undefined
    next += lines.length
    const text = found.join('\n')
    return hasChords(text) ? text : undefined
  })
}
