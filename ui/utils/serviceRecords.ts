import { readStoredDeck } from './notationDeck'
import type { NotationSlide } from './notationSlide'
import { validateSections, type SongSection } from './songRecords'

/** The records of a service's running order, and the checks every stored or imported one passes. */

export interface ScriptureContent {
  /** The translation's code, as the Bible text commands take it ("KJV"). */
  translation: string
  /** The book's short name, as the Bible text commands take it ("JHN"). */
  book: string
  /** The book's name as the operator reads it ("John"). */
  bookName: string
  chapter: number
  fromVerse: number
  toVerse: number
}

export interface SongContent {
  /** The library song this was copied from; the copy presents even after that song is gone. */
  songId: string
  title: string
  sections: SongSection[]
  /** Section labels in the order they are sung; a label may repeat. */
  order: string[]
  /** The language shown under the lyrics, smaller; none when absent. */
  second?: SecondLanguage
}

/**
 * A song's second language on its slides: the song's own translations (`translation` of each
 * section), or a parallel song the operator linked, its texts copied per section so the item
 * presents even after that song is gone. An empty text leaves that section in one language.
 */
export type SecondLanguage =
  { source: 'own' } | { source: 'song'; songId: string; title: string; texts: string[] }

export interface DeckContent {
  deckId: string
  title: string
  slides: NotationSlide[]
}

export interface TextContent {
  heading: string
  body: string
}

export interface BlankContent {
  /** Meant for a logo or picture set as the display's background. */
  logo: boolean
}

interface ItemOf<K extends string, C> {
  id: string
  kind: K
  title: string
  content: C
}

export type ServiceItem =
  | ItemOf<'scripture', ScriptureContent>
  | ItemOf<'song', SongContent>
  | ItemOf<'deck', DeckContent>
  | ItemOf<'text', TextContent>
  | ItemOf<'blank', BlankContent>

export type ServiceItemKind = ServiceItem['kind']

export interface Service {
  id: string
  title: string
  createdAt: string
  updatedAt: string
  items: ServiceItem[]
}

/** A service as the list of services shows it. */
export interface ServiceSummary {
  id: string
  title: string
  updatedAt: string
  itemCount: number
}

export const UNTITLED_SERVICE = 'Untitled service'
const MAX_TITLE_LENGTH = 200

type StoredRecord = Record<string, unknown>

const isRecord = (value: unknown): value is StoredRecord =>
  typeof value === 'object' && value !== null && !Array.isArray(value)

const text = (value: unknown): string | null => (typeof value === 'string' ? value : null)

const positive = (value: unknown): number | null =>
  typeof value === 'number' && Number.isInteger(value) && value > 0 ? value : null

/** A title as it is kept: trimmed, not empty, not endless. */
export function tidyTitle(title: string, fallback = UNTITLED_SERVICE): string {
  return title.trim().slice(0, MAX_TITLE_LENGTH) || fallback
}

let idCounter = 0

export function newServiceId(prefix: 'service' | 'item'): string {
  idCounter += 1
  const random =
    typeof crypto !== 'undefined' && 'randomUUID' in crypto
      ? crypto.randomUUID()
      : `${Date.now().toString(36)}-${idCounter}`
  return `${prefix}-${random}`
}

function readScripture(raw: StoredRecord): ScriptureContent | null {
  const translation = text(raw.translation)
  const book = text(raw.book)
  const chapter = positive(raw.chapter)
  const fromVerse = positive(raw.fromVerse)
  const toVerse = positive(raw.toVerse)
  if (!translation || !book || !chapter || !fromVerse || !toVerse || toVerse < fromVerse) {
    return null
  }
  return { translation, book, bookName: text(raw.bookName) || book, chapter, fromVerse, toVerse }
}

function readSong(raw: StoredRecord): SongContent | null {
  const songId = text(raw.songId)
  const sections = validateSections(raw.sections)
  if (!songId || sections.length === 0) return null
  const labels = new Set(sections.map((section) => section.label))
  const order = Array.isArray(raw.order)
    ? raw.order.filter((label): label is string => typeof label === 'string' && labels.has(label))
    : []
  const song: SongContent = {
    songId,
    title: text(raw.title)?.trim() || 'Untitled song',
    sections,
    order: order.length > 0 ? order : sections.map((section) => section.label),
  }
  const second = readSecondLanguage(raw.second, sections.length)
  if (second) song.second = second
  return song
}

function readSecondLanguage(value: unknown, sectionCount: number): SecondLanguage | null {
  if (!isRecord(value)) return null
  if (value.source === 'own') return { source: 'own' }
  const songId = text(value.songId)
  const texts = Array.isArray(value.texts) ? value.texts : []
  if (value.source !== 'song' || !songId || texts.length !== sectionCount) return null
  if (!texts.every((entry) => typeof entry === 'string')) return null
  return { source: 'song', songId, title: text(value.title) || songId, texts }
}

function readDeck(raw: StoredRecord): DeckContent | null {
  const deckId = text(raw.deckId)
  if (!deckId || !Array.isArray(raw.slides)) return null
  const deck = readStoredDeck({ id: deckId, title: raw.title, slides: raw.slides })
  return deck && { deckId, title: deck.title, slides: deck.slides }
}

function readText(raw: StoredRecord): TextContent | null {
  const heading = text(raw.heading)
  const body = text(raw.body)
  return heading === null || body === null ? null : { heading, body }
}

const readBlank = (raw: StoredRecord): BlankContent => ({ logo: raw.logo === true })

/** One stored item, or null when its kind or content is not one this version understands. */
export function readServiceItem(value: unknown): ServiceItem | null {
  if (!isRecord(value) || !isRecord(value.content)) return null
  const id = text(value.id) || newServiceId('item')
  const title = text(value.title) ?? ''
  const raw = value.content
  const item = (kind: ServiceItemKind, content: unknown) =>
    content === null ? null : ({ id, kind, title, content } as ServiceItem)
  switch (value.kind) {
    case 'scripture':
      return item('scripture', readScripture(raw))
    case 'song':
      return item('song', readSong(raw))
    case 'deck':
      return item('deck', readDeck(raw))
    case 'text':
      return item('text', readText(raw))
    case 'blank':
      return item('blank', readBlank(raw))
    default:
      return null
  }
}

/**
 * A stored service, or null when the value is not one. Items this version cannot read are
 * left out rather than losing the whole service.
 */
export function readService(value: unknown, now = new Date().toISOString()): Service | null {
  if (!isRecord(value) || !Array.isArray(value.items)) return null
  const id = text(value.id)
  if (!id) return null
  return {
    id,
    title: tidyTitle(text(value.title) ?? ''),
    createdAt: text(value.createdAt) ?? now,
    updatedAt: text(value.updatedAt) ?? now,
    items: value.items.map(readServiceItem).filter((item) => item !== null),
  }
}

export function summaryOf(service: Service): ServiceSummary {
  return {
    id: service.id,
    title: service.title,
    updatedAt: service.updatedAt,
    itemCount: service.items.length,
  }
}
