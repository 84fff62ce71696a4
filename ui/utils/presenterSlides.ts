import type { NotationSlide } from './notationSlide'

/** The rules of a presentation, kept apart from the store so they can be tested alone. */

export interface ScriptureSlide {
  source: 'scripture'
  verseRef: string
  text: string
  book: string
  chapter: number
  verse: number
}

export interface SongSlide {
  source: 'song'
  verseRef: string
  /** The lyrics the audience sees: plain, never with chords. */
  text: string
  songTitle: string
  sectionLabel: string
  /** The same lines with chords in ChordPro form, for the stage display only. */
  chords?: string
  /** The lines in the song's second language, shown smaller under `text`. */
  secondText?: string
}

export type PresenterSlide = ScriptureSlide | SongSlide | NotationSlide

/**
 * The full state the operator sends a display that is ready, and with each new slide list;
 * `version` names that slide list for the steps that follow.
 */
export interface PresenterDisplayState {
  type: 'state'
  version: number
  slides: PresenterSlide[]
  currentIndex: number
  isBlanked: boolean
  textHidden: boolean
  planId: string | null
}

/**
 * A move or a blank on the slide list of `version`: all a step sends. `isBlanked` is the black
 * screen; `textHidden` clears the text and keeps the background.
 */
export interface DisplayStep {
  type: 'position'
  version: number
  currentIndex: number
  isBlanked: boolean
  textHidden: boolean
}

/** The integer part of the start index, kept inside the list; 0 for an empty list. */
export function startPosition(slideCount: number, startIndex: number): number {
  if (slideCount === 0 || !Number.isFinite(startIndex)) return 0
  return Math.min(Math.max(Math.trunc(startIndex), 0), slideCount - 1)
}

export function progressPercent(currentIndex: number, slideCount: number): number {
  return slideCount === 0 ? 0 : ((currentIndex + 1) / slideCount) * 100
}

export type Step = 'unblank' | 'move' | 'none'

/** Forward on a blanked or cleared screen shows it again before it moves anything. */
export function nextStep(isHidden: boolean, currentIndex: number, slideCount: number): Step {
  if (isHidden) return 'unblank'
  return currentIndex < slideCount - 1 ? 'move' : 'none'
}

/** The longest stage message: one line the platform reads at a glance. */
export const STAGE_MESSAGE_LIMIT = 120

/** A stage message as the stage shows it: one trimmed line, cut at the limit. */
export function stageMessageText(text: string): string {
  return text.replace(/\s+/g, ' ').trim().slice(0, STAGE_MESSAGE_LIMIT)
}

export function isSlideIndex(index: number, slideCount: number): boolean {
  return Number.isInteger(index) && index >= 0 && index < slideCount
}

export interface VersePushContext {
  slide: PresenterSlide | null
  planId: string | null
  offline: boolean
}

/** The verse reference to send to the collaboration hub after a move, or null for none. */
export function verseToPush({ slide, planId, offline }: VersePushContext): string | null {
  // Only a verse is followed: songs and decks of a running order stay on the operator's side.
  const isVerse = slide?.source === 'scripture'
  return isVerse && planId !== null && planId !== '' && !offline ? slide.verseRef : null
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null
}

const SLIDE_SOURCES = new Set(['scripture', 'song', 'notation'])

function isSlide(value: unknown): value is PresenterSlide {
  return (
    isRecord(value) &&
    typeof value.source === 'string' &&
    SLIDE_SOURCES.has(value.source) &&
    typeof value.verseRef === 'string' &&
    typeof value.text === 'string'
  )
}

const isIndex = (value: unknown): value is number =>
  typeof value === 'number' && Number.isInteger(value)

/** A received state message, or null when it is not one this document can apply. */
export function readDisplayState(message: unknown): PresenterDisplayState | null {
  if (!isRecord(message) || message.type !== 'state') return null
  const { version, slides, currentIndex, isBlanked, textHidden, planId } = message
  if (!isIndex(version) || !isIndex(currentIndex)) return null
  if (typeof isBlanked !== 'boolean' || typeof textHidden !== 'boolean') return null
  if (!Array.isArray(slides) || !slides.every(isSlide)) return null
  if (planId !== null && typeof planId !== 'string') return null
  return { type: 'state', version, slides, currentIndex, isBlanked, textHidden, planId }
}

/** A received step, or null when the message is not one. */
export function readDisplayStep(message: unknown): DisplayStep | null {
  if (!isRecord(message) || message.type !== 'position') return null
  const { version, currentIndex, isBlanked, textHidden } = message
  if (!isIndex(version) || !isIndex(currentIndex)) return null
  if (typeof isBlanked !== 'boolean' || typeof textHidden !== 'boolean') return null
  return { type: 'position', version, currentIndex, isBlanked, textHidden }
}

/** Whether a message is a display's ready notice, its request for the full state. */
export function readReadyNotice(message: unknown): boolean {
  return isRecord(message) && message.type === 'ready'
}

/** "{book} {chapter}:{verse}", as a scripture slide shows its reference. */
export function scriptureReference(slide: ScriptureSlide): string {
  return `${slide.book} ${slide.chapter}:${slide.verse}`
}
