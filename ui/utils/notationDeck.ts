/** Notation decks: records, limits, built-in content and the rules that keep them drawable. */
import { copyOfDefaultBackground, normaliseBackground } from './notationBackground'
import type { NotationElement, NotationSlide, TextTone } from './notationSlide'

export interface NotationDeck {
  id: string
  title: string
  slides: NotationSlide[]
  createdAt: string
  updatedAt: string
}

export const MAX_SLIDES = 80
export const MAX_ELEMENTS = 24
export const MAX_TEXT_LENGTH = 8000
export const MAX_SUMMARY_LENGTH = 260
export const MIN_WIDTH = 6
export const MIN_HEIGHT = 5
export const MIN_FONT_SIZE = 18
export const MAX_FONT_SIZE = 132

export const DEFAULT_DECK_TITLE = 'Sunday Notations'
export const UNTITLED_DECK = 'Untitled notations'
export const UNTITLED_SLIDE = 'Untitled slide'

const DEFAULT_VERSE = {
  reference: 'John 3:16',
  text: 'For God so loved the world, that he gave his only begotten Son',
  translation: 'KJV',
}

const TEXT_COLOURS: Record<TextTone, string> = { light: '#ffffff', dark: '#111827' }

export const textColour = (tone: TextTone): string => TEXT_COLOURS[tone]

let idCounter = 0

/** prefix-UUID, or prefix-time-counter where the platform has no UUID generator. */
export function newId(prefix: 'deck' | 'notation' | 'el'): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') {
    return `${prefix}-${crypto.randomUUID()}`
  }
  idCounter += 1
  return `${prefix}-${Date.now()}-${idCounter}`
}

export const clamp = (value: number, low: number, high: number): number =>
  Math.min(Math.max(value, low), Math.max(low, high))

export const capText = (text: string): string => text.slice(0, MAX_TEXT_LENGTH)

/** Size first, then position: the position's range depends on the size it ends with. */
export function clampGeometry(element: NotationElement): NotationElement {
  const width = clamp(element.width, MIN_WIDTH, 100)
  const height = clamp(element.height, MIN_HEIGHT, 100)
  return {
    ...element,
    width,
    height,
    x: clamp(element.x, 0, 100 - Math.max(4, width)),
    y: clamp(element.y, 0, 100 - Math.max(4, height)),
    fontSize: clamp(element.fontSize, MIN_FONT_SIZE, MAX_FONT_SIZE),
  }
}

function elementText(element: NotationElement): string {
  return element.kind === 'verse' ? `${element.reference ?? ''} ${element.text}` : element.text
}

/** The slide's text: its elements' words in order, else its title, cut to 260 characters. */
export function summaryOf(slide: Pick<NotationSlide, 'title' | 'elements'>): string {
  const words = slide.elements.map(elementText).join(' ').replace(/\s+/g, ' ').trim()
  return (words === '' ? slide.title : words).slice(0, MAX_SUMMARY_LENGTH)
}

export function withSummary(slide: NotationSlide): NotationSlide {
  return { ...slide, text: summaryOf(slide) }
}

type ElementLook = Pick<
  NotationElement,
  'x' | 'y' | 'width' | 'height' | 'fontSize' | 'color' | 'align' | 'fontWeight'
>

function textElement(text: string, look: ElementLook): NotationElement {
  return { id: newId('el'), kind: 'text', text, ...look }
}

export function newSummarySlide(): NotationSlide {
  return withSummary({
    source: 'notation',
    verseRef: newId('notation'),
    title: 'Summary',
    text: '',
    background: copyOfDefaultBackground(),
    elements: [
      textElement('Meeting Summary', {
        x: 10,
        y: 14,
        width: 80,
        height: 14,
        fontSize: 74,
        color: '#ffffff',
        align: 'center',
        fontWeight: 'bold',
      }),
      textElement('Add key points, Scripture references, and next steps for the church.', {
        x: 18,
        y: 40,
        width: 64,
        height: 18,
        fontSize: 42,
        color: '#dbeafe',
        align: 'center',
        fontWeight: 'regular',
      }),
    ],
  })
}

export function newDeck(now = new Date().toISOString()): NotationDeck {
  return {
    id: newId('deck'),
    title: DEFAULT_DECK_TITLE,
    slides: [newSummarySlide()],
    createdAt: now,
    updatedAt: now,
  }
}

export function newBlankSlide(title: string, background = copyOfDefaultBackground()) {
  return withSummary({
    source: 'notation',
    verseRef: newId('notation'),
    title,
    text: '',
    background: { ...background },
    elements: [],
  })
}

/** A new text block placed below the blocks already on the slide. */
export function newTextBlock(text: string, existing: number, tone: TextTone): NotationElement {
  return textElement(capText(text), {
    x: 14,
    y: 18 + Math.min(existing * 9, 38),
    width: 72,
    height: 16,
    fontSize: 48,
    color: textColour(tone),
    align: 'left',
    fontWeight: 'regular',
  })
}

export interface VerseInsert {
  reference: string
  text: string
  translation: string
}

export function newVerseBlock(verse: VerseInsert, existing: number, tone: TextTone) {
  const element: NotationElement = {
    id: newId('el'),
    kind: 'verse',
    x: 12,
    y: 24 + Math.min(existing * 8, 38),
    width: 76,
    height: 24,
    fontSize: 42,
    color: textColour(tone),
    align: 'center',
    fontWeight: 'regular',
    text: capText(verse.text),
    reference: capText(verse.reference),
    translation: capText(verse.translation),
    showReference: true,
  }
  return element
}

export function copySlide(slide: NotationSlide): NotationSlide {
  return {
    ...slide,
    background: { ...slide.background },
    elements: slide.elements.map((element) => ({ ...element })),
  }
}

export function copyDeck(deck: NotationDeck): NotationDeck {
  return { ...deck, slides: deck.slides.map(copySlide) }
}

// --- Reading stored decks --------------------------------------------------------------

type StoredRecord = Record<string, unknown>

const isRecord = (value: unknown): value is StoredRecord =>
  typeof value === 'object' && value !== null && !Array.isArray(value)

const storedText = (value: unknown): string | null =>
  typeof value === 'string' ? capText(value) : null

const storedNumber = (value: unknown, fallback: number): number =>
  typeof value === 'number' && Number.isFinite(value) ? value : fallback

const storedId = (value: unknown, prefix: 'deck' | 'notation' | 'el'): string =>
  typeof value === 'string' && value !== '' ? value : newId(prefix)

function pick<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return allowed.includes(value as T) ? (value as T) : fallback
}

function readElement(raw: StoredRecord, position: number, tone: TextTone): NotationElement {
  const kind = raw.kind === 'verse' ? 'verse' : 'text'
  const element: NotationElement = clampGeometry({
    id: storedId(raw.id, 'el'),
    kind,
    width: storedNumber(raw.width, 76),
    height: storedNumber(raw.height, 16),
    x: clamp(storedNumber(raw.x, 12 + 2 * position), 0, 94),
    y: clamp(storedNumber(raw.y, 14 + 7 * position), 0, 92),
    fontSize: storedNumber(raw.fontSize, 48),
    color: storedText(raw.color) ?? textColour(tone),
    align: pick(raw.align, ['left', 'center', 'right'], 'left'),
    fontWeight: pick(raw.fontWeight, ['regular', 'medium', 'bold'], 'regular'),
    text: storedText(raw.text) ?? (kind === 'verse' ? DEFAULT_VERSE.text : 'Meeting summary'),
  })
  if (kind === 'text') return element
  return {
    ...element,
    reference: storedText(raw.reference) ?? DEFAULT_VERSE.reference,
    translation: storedText(raw.translation) ?? DEFAULT_VERSE.translation,
    showReference: raw.showReference !== false,
  }
}

function readSlide(raw: StoredRecord, position: number): NotationSlide {
  // The background is not cut like the texts: an image's data URL is far longer than that.
  const background = normaliseBackground(raw.background)
  const elements = (Array.isArray(raw.elements) ? raw.elements : [])
    .filter(isRecord)
    .slice(0, MAX_ELEMENTS)
    .map((element, index) => readElement(element, index, background.textTone))
  return withSummary({
    source: 'notation',
    verseRef: storedId(raw.verseRef, 'notation'),
    title: storedText(raw.title)?.trim() || `Slide ${position + 1}`,
    text: '',
    background,
    elements,
  })
}

function readDeck(raw: StoredRecord, now: string): NotationDeck {
  const slides = (Array.isArray(raw.slides) ? raw.slides : [])
    .filter(isRecord)
    .slice(0, MAX_SLIDES)
    .map(readSlide)
  return {
    id: storedId(raw.id, 'deck'),
    title: storedText(raw.title)?.trim() || DEFAULT_DECK_TITLE,
    slides: slides.length > 0 ? slides : [newSummarySlide()],
    createdAt: typeof raw.createdAt === 'string' ? raw.createdAt : now,
    updatedAt: typeof raw.updatedAt === 'string' ? raw.updatedAt : now,
  }
}

/** One deck from a value received elsewhere (a shared post), or null when it is not a record. */
export function readStoredDeck(
  value: unknown,
  now = new Date().toISOString(),
): NotationDeck | null {
  return isRecord(value) ? readDeck(value, now) : null
}

/** The decks in a stored value; never an empty list. */
export function readDecks(stored: unknown, now = new Date().toISOString()): NotationDeck[] {
  const decks = Array.isArray(stored)
    ? stored.filter(isRecord).map((deck) => readDeck(deck, now))
    : []
  return decks.length > 0 ? decks : [newDeck(now)]
}

// --- Changes: each takes a record and returns a new one, never editing what it was given ---

export interface SlideChanges {
  title?: string
  background?: unknown
}

export type ElementChanges = Partial<Omit<NotationElement, 'id' | 'kind'>>

/** The decks without deck `id`, never empty (a new deck replaces the last); null when absent. */
export function decksWithout(decks: NotationDeck[], id: string): NotationDeck[] | null {
  const remaining = decks.filter((deck) => deck.id !== id)
  if (remaining.length === decks.length) return null
  return remaining.length > 0 ? remaining : [newDeck()]
}

export function slidesWithInserted(
  slides: NotationSlide[],
  slide: NotationSlide,
  index: number,
): NotationSlide[] {
  const next = [...slides]
  next.splice(clamp(index, 0, slides.length), 0, slide)
  return next
}

/** Slide `slide` moved to `index`, clamped to the deck; anything but a finite number is 0. */
export function slidesWithMoved(
  slides: NotationSlide[],
  slide: NotationSlide,
  index: number,
): NotationSlide[] {
  const to = clamp(Math.trunc(Number.isFinite(index) ? index : 0), 0, slides.length - 1)
  return slidesWithInserted(
    slides.filter((item) => item !== slide),
    slide,
    to,
  )
}

/** The slides without slide `id` and the one to show next; null when absent or the only one. */
export function slidesWithout(
  slides: NotationSlide[],
  id: string,
): { slides: NotationSlide[]; next: NotationSlide } | null {
  const index = slides.findIndex((slide) => slide.verseRef === id)
  if (index < 0 || slides.length <= 1) return null
  const remaining = slides.filter((slide) => slide.verseRef !== id)
  return { slides: remaining, next: (remaining[index - 1] ?? remaining[0])! }
}

export function slidesWithReplaced(slides: NotationSlide[], slide: NotationSlide): NotationSlide[] {
  return slides.map((item) => (item.verseRef === slide.verseRef ? slide : item))
}

/** A copy titled "… copy", with new ids for the slide and each of its elements. */
export function duplicateOfSlide(source: NotationSlide): NotationSlide {
  return {
    ...copySlide(source),
    verseRef: newId('notation'),
    title: `${source.title} copy`,
    elements: source.elements.map((element) => ({ ...element, id: newId('el') })),
  }
}

/** An empty title becomes "Untitled slide"; a background is read as a stored one would be. */
export function withSlideChanges(slide: NotationSlide, changes: SlideChanges): NotationSlide {
  const next = { ...slide }
  if (changes.title !== undefined) next.title = capText(changes.title).trim() || UNTITLED_SLIDE
  if (changes.background !== undefined) next.background = normaliseBackground(changes.background)
  return withSummary(next)
}

/** The element changed within the slide's bounds and text limit; null when it is not there. */
export function withElementChanges(
  slide: NotationSlide,
  elementId: string,
  changes: ElementChanges,
): NotationSlide | null {
  const element = slide.elements.find((item) => item.id === elementId)
  if (!element) return null
  const changed = clampGeometry({ ...element, ...changes })
  const capped = { ...changed, text: capText(changed.text) }
  const elements = slide.elements.map((item) => (item.id === elementId ? capped : item))
  return withSummary({ ...slide, elements })
}

/** The element put in at `index` of the drawing order (last by default). */
export function withElementAt(
  slide: NotationSlide,
  element: NotationElement,
  index = slide.elements.length,
): NotationSlide {
  const elements = [...slide.elements]
  elements.splice(clamp(index, 0, elements.length), 0, element)
  return withSummary({ ...slide, elements })
}

export function withoutElement(slide: NotationSlide, elementId: string): NotationSlide {
  const elements = slide.elements.filter((element) => element.id !== elementId)
  return withSummary({ ...slide, elements })
}

/** A copy with a new id, 3 % lower and to the right, kept on the slide. */
export function duplicateOfElement(source: NotationElement): NotationElement {
  return {
    ...source,
    id: newId('el'),
    x: clamp(source.x + 3, 0, 100 - source.width),
    y: clamp(source.y + 3, 0, 100 - source.height),
  }
}
