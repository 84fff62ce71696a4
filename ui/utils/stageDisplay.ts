import { chordedParts } from './songChords'
import type { LiveStatus } from './liveStatus'

/** The rules of the stage display, the screen the people on the platform read. */

/** A syllable of a sung line and the chord played on it ('' for none). */
export interface ChordedSyllable {
  chord: string
  lyrics: string
}

/** A word: one syllable, or several when a chord falls inside it. */
export type ChordedWord = ChordedSyllable[]

const isEmpty = (syllable: ChordedSyllable) => syllable.chord === '' && syllable.lyrics === ''

function wordsOfLine(line: string): ChordedWord[] {
  const words: ChordedWord[] = [[]]
  for (const part of chordedParts(line)) {
    part.lyrics.split(/\s+/).forEach((lyrics, index) => {
      if (index > 0) words.push([])
      words.at(-1)!.push({ chord: index === 0 ? part.chord : '', lyrics })
    })
  }
  return words
    .map((word) => word.filter((syllable) => !isEmpty(syllable)))
    .filter((word) => word.length > 0)
}

/**
 * A ChordPro text as lines of words, each chord on the syllable it is played on, so the chord
 * can stand above it and the line can wrap between words.
 */
export function chordedLines(chordText: string): ChordedWord[][] {
  return chordText.split('\n').map(wordsOfLine)
}

/** "1:05:09" or "12:40", the time since `startedAt`; '' when there is no start. */
export function elapsedText(startedAt: string | null, now: Date): string {
  const start = startedAt === null ? Number.NaN : Date.parse(startedAt)
  if (Number.isNaN(start)) return ''
  const seconds = Math.max(0, Math.floor((now.getTime() - start) / 1000))
  const hours = Math.floor(seconds / 3600)
  const minutes = Math.floor((seconds % 3600) / 60)
  const two = (value: number) => String(value).padStart(2, '0')
  const rest = `${two(minutes)}:${two(seconds % 60)}`
  return hours > 0 ? `${hours}:${rest}` : rest
}

/** The wall clock in the user's own way of writing the time, hours and minutes only. */
export function clockText(now: Date, locale?: string): string {
  return now.toLocaleTimeString(locale, { hour: '2-digit', minute: '2-digit' })
}

/** What the stage shows under the current slide: a label, and the text that comes next. */
export interface StageNext {
  label: string
  text: string
}

/** "Next", "Next: <item>" at an item's end, or the end of the service or presentation. */
export function stageNext(status: LiveStatus): StageNext | null {
  const next = status.next
  if (next === null) return null
  if (next.kind === 'item') return { label: `Next: ${next.title}`, text: next.text }
  if (next.kind === 'slide') return { label: 'Next', text: next.text }
  const end = status.serviceName === null ? 'End of presentation' : 'End of service'
  return { label: end, text: '' }
}

/** "Morning hymn · 2 of 4": where the live slide stands in its item. */
export function stagePosition(status: LiveStatus): string {
  const slide = status.slide
  if (slide === null) return ''
  const place = `${slide.index + 1} of ${slide.count}`
  return status.item === null ? place : `${status.item.title} · ${place}`
}
