import type { PresenterSlide } from './presenterSlides'
import { itemIndexAt, nextPreview, slideCaption, type ItemRange } from './serviceOrder'

/**
 * What is live, as plain JSON: the stage display draws it, and the phone remote and the
 * control API report it. Indexes count from 0.
 */
export interface LiveStatus {
  /** Slides are loaded: a service or a single presentation. */
  live: boolean
  serviceName: string | null
  /** When the service went live, as an ISO time, for the time since it started. */
  startedAt: string | null
  /** The running order; empty when no service is live. */
  items: LiveStatusItem[]
  item: { index: number; title: string; kind: string } | null
  /** `index` and `count` are within the live item, or the whole presentation without a service. */
  slide: LiveStatusSlide | null
  next: LiveStatusNext | null
  blanked: boolean
  textHidden: boolean
  /** The message to the stage; '' when there is none. */
  message: string
}

export interface LiveStatusItem {
  index: number
  title: string
  kind: string
  slideCount: number
}

export interface LiveStatusSlide {
  index: number
  count: number
  heading: string
  text: string
  /** The slide's lines with ChordPro chord marks, when its song has chords. */
  chords?: string
}

/**
 * What follows the current slide: another slide of the same item, the next item's first
 * slide (titled by the item), or the end.
 */
export interface LiveStatusNext {
  kind: 'slide' | 'item' | 'end'
  title: string
  text: string
}

/** The live service's running order, as the services store keeps it while it is presented. */
export interface LiveServiceSource {
  title: string
  startedAt: string
  items: readonly { title: string; kind: string }[]
  ranges: readonly ItemRange[]
}

export interface LiveStatusSource {
  slides: readonly PresenterSlide[]
  currentIndex: number
  isBlanked: boolean
  textHidden: boolean
  message: string
  /** Null for a single presentation (a chapter, a song or a deck on its own). */
  service: LiveServiceSource | null
}

const NOTHING_LIVE: Omit<LiveStatus, 'blanked' | 'textHidden' | 'message'> = {
  live: false,
  serviceName: null,
  startedAt: null,
  items: [],
  item: null,
  slide: null,
  next: null,
}

const END: LiveStatusNext = { kind: 'end', title: '', text: '' }

/** A presentation without a service is one range holding every slide. */
function rangesOf(source: LiveStatusSource): readonly ItemRange[] {
  if (source.service !== null) return source.service.ranges
  return [{ itemId: '', start: 0, count: source.slides.length }]
}

function nextOf(source: LiveStatusSource, ranges: readonly ItemRange[]): LiveStatusNext {
  const preview = nextPreview(ranges, source.currentIndex)
  if (preview === null) return END
  const slide = source.slides[preview.slideIndex]!
  if (preview.startsItem) {
    const item = source.service?.items[preview.itemIndex]
    return { kind: 'item', title: item?.title ?? '', text: slide.text }
  }
  return { kind: 'slide', title: slideCaption(slide), text: slide.text }
}

function runningOrder(service: LiveServiceSource | null): LiveStatusItem[] {
  if (service === null) return []
  return service.items.map((item, index) => ({
    index,
    title: item.title,
    kind: item.kind,
    slideCount: service.ranges[index]?.count ?? 0,
  }))
}

/** The live status of the operator's presentation. */
export function buildLiveStatus(source: LiveStatusSource): LiveStatus {
  const shown = {
    blanked: source.isBlanked,
    textHidden: source.textHidden,
    message: source.message,
  }
  const current = source.slides[source.currentIndex]
  if (current === undefined) return { ...NOTHING_LIVE, ...shown }
  const ranges = rangesOf(source)
  const itemIndex = itemIndexAt(ranges, source.currentIndex)
  const range = ranges[itemIndex] ?? { itemId: '', start: 0, count: source.slides.length }
  const item = source.service?.items[itemIndex]
  return {
    live: true,
    serviceName: source.service?.title ?? null,
    startedAt: source.service?.startedAt ?? null,
    items: runningOrder(source.service),
    item: item ? { index: itemIndex, title: item.title, kind: item.kind } : null,
    slide: {
      index: source.currentIndex - range.start,
      count: range.count,
      heading: slideCaption(current),
      text: current.text,
      ...(current.source === 'song' && current.chords ? { chords: current.chords } : {}),
    },
    next: nextOf(source, ranges),
    ...shown,
  }
}

/** The status while nothing is presented, before the operator's first word. */
export const IDLE_STATUS: LiveStatus = buildLiveStatus({
  slides: [],
  currentIndex: 0,
  isBlanked: false,
  textHidden: false,
  message: '',
  service: null,
})

type Fields = Record<string, unknown>

const isRecord = (value: unknown): value is Fields => typeof value === 'object' && value !== null
const isCount = (value: unknown): value is number =>
  typeof value === 'number' && Number.isInteger(value) && value >= 0
const isText = (value: unknown): value is string => typeof value === 'string'
const isTextOrNull = (value: unknown) => value === null || isText(value)
const NEXT_KINDS = new Set(['slide', 'item', 'end'])

const isItem = (value: unknown): value is LiveStatusItem =>
  isRecord(value) && isCount(value.index) && isText(value.title) && isText(value.kind)

const isRunningOrderItem = (value: unknown): value is LiveStatusItem =>
  isItem(value) && isCount(value.slideCount)

const isSlide = (value: unknown): value is LiveStatusSlide =>
  isRecord(value) &&
  isCount(value.index) &&
  isCount(value.count) &&
  isText(value.heading) &&
  isText(value.text) &&
  (value.chords === undefined || isText(value.chords))

const isNext = (value: unknown): value is LiveStatusNext =>
  isRecord(value) &&
  NEXT_KINDS.has(value.kind as string) &&
  isText(value.title) &&
  isText(value.text)

/** A live status that came over a channel or the network, or null when it is not one. */
export function readLiveStatus(value: unknown): LiveStatus | null {
  if (!isRecord(value)) return null
  const { live, serviceName, startedAt, items, item, slide, next } = value
  const valid =
    typeof live === 'boolean' &&
    isTextOrNull(serviceName) &&
    isTextOrNull(startedAt) &&
    Array.isArray(items) &&
    items.every(isRunningOrderItem) &&
    (item === null || isItem(item)) &&
    (slide === null || isSlide(slide)) &&
    (next === null || isNext(next)) &&
    typeof value.blanked === 'boolean' &&
    typeof value.textHidden === 'boolean' &&
    isText(value.message)
  return valid ? (value as unknown as LiveStatus) : null
}
