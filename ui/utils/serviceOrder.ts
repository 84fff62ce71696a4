import { format, isSunday, nextSunday } from 'date-fns'
import { copySlide } from './notationDeck'
import {
  scriptureReference,
  type PresenterSlide,
  type ScriptureSlide,
  type SongSlide,
} from './presenterSlides'
import { sectionSlides } from './songSlides'
import type { SongSection } from './songRecords'
import {
  newServiceId,
  tidyTitle,
  type ScriptureContent,
  type Service,
  type ServiceItem,
  type SongContent,
} from './serviceRecords'

/**
 * The rules of a running order: a service is presented as one flat slide list (every item's
 * slides in turn) with the range each item holds, so stepping across items is plain stepping.
 */

/** The slides of one item: `start` is its first slide's index in the flat list. */
export interface ItemRange {
  itemId: string
  start: number
  count: number
}

export interface ExpandedService {
  slides: PresenterSlide[]
  ranges: ItemRange[]
}

/**
 * Every slide gets a reference of its item: the same song twice, or a song that is also being
 * edited in the library, stays apart from its other copies.
 */
const serviceSlideRef = (itemId: string, index: number) => `service.${itemId}.${index}`

const keyed = (itemId: string, slides: readonly PresenterSlide[]): PresenterSlide[] =>
  slides.map((slide, index) => ({ ...slide, verseRef: serviceSlideRef(itemId, index) }))

/** Joins each item's slides into one list, in item order. */
export function expandService(
  items: readonly ServiceItem[],
  slidesOf: (item: ServiceItem) => readonly PresenterSlide[],
): ExpandedService {
  const slides: PresenterSlide[] = []
  const ranges: ItemRange[] = []
  for (const item of items) {
    const own = keyed(item.id, slidesOf(item))
    ranges.push({ itemId: item.id, start: slides.length, count: own.length })
    slides.push(...own)
  }
  return { slides, ranges }
}

/** The passage's verses out of its chapter's slides, in verse order. */
export function passageSlides(
  content: ScriptureContent,
  chapter: readonly ScriptureSlide[],
): ScriptureSlide[] {
  return chapter.filter(
    (slide) => slide.verse >= content.fromVerse && slide.verse <= content.toVerse,
  )
}

/** The second-language text of a section of the item, or undefined for none. */
function secondTextOf(content: SongContent, index: number): string | undefined {
  const { second } = content
  if (!second) return undefined
  const text = second.source === 'own' ? content.sections[index]!.translation : second.texts[index]
  return text || undefined
}

/** One slide per entry of the song's order; a label that names no section is passed over. */
export function songOrderSlides(content: SongContent): SongSlide[] {
  return content.order.flatMap((label) => {
    const index = content.sections.findIndex((candidate) => candidate.label === label)
    if (index < 0) return []
    const base = { verseRef: '', songTitle: content.title }
    return sectionSlides(content.sections[index]!, base, secondTextOf(content, index))
  })
}

/**
 * A linked song's texts paired with the item's sections: the section of the same label, else
 * the one in the same place; '' where the linked song has none.
 */
export function pairedTexts(
  sections: readonly SongSection[],
  linked: readonly SongSection[],
): string[] {
  return sections.map((section, index) => {
    const byLabel = linked.find((other) => other.label === section.label)
    return (byLabel ?? linked[index])?.text ?? ''
  })
}

/**
 * The slides of an item whose content is all in the record: everything but a passage, whose
 * verses come from a Bible.
 */
export function storedItemSlides(item: ServiceItem): PresenterSlide[] {
  switch (item.kind) {
    case 'song':
      return songOrderSlides(item.content)
    case 'deck':
      return item.content.slides.map(copySlide)
    case 'text':
      return [textSlide(item.content.heading, item.content.body)]
    case 'blank':
      return [textSlide('', '')]
    case 'scripture':
      return []
  }
}

// An announcement is drawn as a song section is: its heading above its lines.
function textSlide(heading: string, body: string): SongSlide {
  return { source: 'song', verseRef: '', text: body, songTitle: heading, sectionLabel: heading }
}

/** The item whose slides hold `index`, as an index into the items; -1 for none. */
export function itemIndexAt(ranges: readonly ItemRange[], index: number): number {
  return ranges.findIndex((range) => index >= range.start && index < range.start + range.count)
}

export interface NextPreview {
  slideIndex: number
  itemIndex: number
  /** True when the next slide is the first of another item. */
  startsItem: boolean
}

/** What Next shows after `index`: the next slide of this item, or the next item's first. */
export function nextPreview(ranges: readonly ItemRange[], index: number): NextPreview | null {
  const slideIndex = index + 1
  const itemIndex = itemIndexAt(ranges, slideIndex)
  if (itemIndex === -1) return null
  return { slideIndex, itemIndex, startsItem: ranges[itemIndex]!.start === slideIndex }
}

/** The items with one moved to `to` (kept inside the list); an unchanged copy when nothing moves. */
export function movedItem<T>(items: readonly T[], from: number, to: number): T[] {
  const target = Math.min(Math.max(to, 0), items.length - 1)
  if (from < 0 || from >= items.length || target === from) return [...items]
  const moved = [...items]
  const [item] = moved.splice(from, 1)
  moved.splice(target, 0, item!)
  return moved
}

/** A full copy of a service under new ids, to start the next one from. */
export function duplicateService(
  service: Service,
  title = `${service.title} (copy)`,
  now = new Date().toISOString(),
): Service {
  return {
    id: newServiceId('service'),
    title: tidyTitle(title),
    createdAt: now,
    updatedAt: now,
    items: service.items.map((item) => ({
      ...structuredClone(item),
      id: newServiceId('item'),
    })),
  }
}

/** "John 3:16–18 (KJV)", or "John 3:16 (KJV)" for one verse. */
export function passageTitle(content: ScriptureContent): string {
  const verses =
    content.fromVerse === content.toVerse
      ? `${content.fromVerse}`
      : `${content.fromVerse}–${content.toVerse}`
  return `${content.bookName} ${content.chapter}:${verses} (${content.translation})`
}

/** The kind of an item as its row names it. */
export const ITEM_KIND_LABELS: Record<ServiceItem['kind'], string> = {
  scripture: 'Scripture',
  song: 'Song',
  deck: 'Deck',
  text: 'Text',
  blank: 'Blank',
}

export interface LibraryIds {
  songIds: ReadonlySet<string>
  deckIds: ReadonlySet<string>
}

/** Whether the library song or deck an item was copied from has since been deleted. */
export function isOrphaned(item: ServiceItem, library: LibraryIds): boolean {
  if (item.kind === 'song') return !library.songIds.has(item.content.songId)
  if (item.kind === 'deck') return !library.deckIds.has(item.content.deckId)
  return false
}

/** A slide's line in an item's list of slides. */
export function slideCaption(slide: PresenterSlide): string {
  if (slide.source === 'scripture') return scriptureReference(slide)
  if (slide.source === 'notation') return slide.title
  return slide.sectionLabel || 'Blank'
}

/** The first line of a slide's text, for a row too narrow for more. */
export const slideFirstLine = (slide: PresenterSlide): string => slide.text.split('\n')[0] ?? ''

/** A new service is named after the Sunday it is most likely for: today, or the next one. */
export function newServiceTitle(today: Date): string {
  const sunday = isSunday(today) ? today : nextSunday(today)
  return format(sunday, 'EEEE d MMMM')
}
