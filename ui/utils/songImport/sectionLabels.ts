import type { SectionType, SongSection } from '../songRecords'
import { hasChords, tidyLines, withoutChords } from '../songChords'

/** Section labels as song files write them ("Verse 1", "Chorus", "[V1]", "Pre-chorus:"). */

export interface SectionName {
  type: SectionType
  label: string
}

const KINDS: readonly { pattern: RegExp; type: SectionType; label: string }[] = [
  { pattern: /^(?:v|verse|vers|strophe)$/, type: 'verse', label: 'Verse' },
  { pattern: /^(?:c|chorus|refrain|ref)$/, type: 'chorus', label: 'Chorus' },
  { pattern: /^(?:p|pre-?chorus)$/, type: 'verse', label: 'Pre-chorus' },
  { pattern: /^(?:b|bridge)$/, type: 'bridge', label: 'Bridge' },
  { pattern: /^(?:i|intro)$/, type: 'intro', label: 'Intro' },
  { pattern: /^(?:e|o|outro|ending|end)$/, type: 'outro', label: 'Outro' },
  { pattern: /^(?:t|tag)$/, type: 'outro', label: 'Tag' },
]

/** A kind word and an optional number: "verse 2", "v2", "chorus", "c1a". */
const LABEL = /^([a-z-]+?)\s*(\d+[a-z]?)?$/

/**
 * The section a label names, or null when the text is not a section label. A lone letter
 * ("C", "O") is a label only in brackets, so a one-word lyric line stays a lyric.
 */
export function sectionName(text: string): SectionName | null {
  const trimmed = text.trim()
  const bracketed = /^\[.*\]$/.test(trimmed)
  const bare = (bracketed ? trimmed.slice(1, -1) : trimmed).replace(/:$/, '').trim().toLowerCase()
  const match = LABEL.exec(bare)
  if (!match) return null
  const kind = KINDS.find(({ pattern }) => pattern.test(match[1]!))
  const number = match[2]
  if (!kind || (match[1]!.length === 1 && !bracketed && !number)) return null
  return { type: kind.type, label: number ? `${kind.label} ${number}` : kind.label }
}

/** A section built from lines that may hold [G] chords; null when it has no lyrics. */
export function sectionOf(name: SectionName, lines: readonly string[]): SongSection | null {
  const chordText = tidyLines(lines.join('\n'))
  const text = tidyLines(withoutChords(chordText))
  if (text === '') return null
  const section: SongSection = { type: name.type, label: name.label, text }
  if (hasChords(chordText)) section.chords = chordText
  return section
}

/** "Verse 1", "Verse 2"… for sections whose file names none. */
export const numberedVerse = (number: number): SectionName => ({
  type: 'verse',
  label: `Verse ${number}`,
})

const UNNUMBERED_VERSE: SectionName = { type: 'verse', label: 'Verse' }

/** Builds the sections as lines arrive; a section ends at a blank line, a label or an end. */
export class SectionCollector {
  readonly sections: SongSection[] = []
  readonly order: number[] = []
  private name: SectionName | null = null
  private lines: string[] = []
  private verses = 0

  start(name: SectionName | null): void {
    this.finish()
    this.name = name
  }

  line(text: string): void {
    this.lines.push(text)
  }

  /** A blank line: it ends a section with lines, not a label waiting for its first line. */
  endBlock(): void {
    if (this.lines.length > 0) this.finish()
  }

  /** Sings the last chorus again. */
  repeatChorus(): void {
    this.finish()
    const chorus = this.sections.map((section) => section.type).lastIndexOf('chorus')
    if (chorus >= 0) this.order.push(chorus)
  }

  finish(): void {
    const section = sectionOf(this.name ?? UNNUMBERED_VERSE, this.lines)
    if (section) {
      section.label = this.numberedLabel(section)
      this.order.push(this.sections.length)
      this.sections.push(section)
    }
    this.name = null
    this.lines = []
  }

  /** A bare "Verse" is numbered after the verses before it, labelled or not. */
  private numberedLabel({ type, label }: SongSection): string {
    if (type !== 'verse') return label
    const numbered = /^Verse (\d+)$/.exec(label)
    if (numbered) this.verses = Number(numbered[1])
    return label === 'Verse' ? `Verse ${++this.verses}` : label
  }
}
