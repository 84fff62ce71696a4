import { describe, expect, it } from 'vitest'
import {
  duplicateService,
  expandService,
  isOrphaned,
  itemIndexAt,
  movedItem,
  newServiceTitle,
  nextPreview,
  passageSlides,
  passageTitle,
  slideCaption,
  storedItemSlides,
} from '@/utils/serviceOrder'
import {
  readService,
  readServiceItem,
  type Service,
  type ServiceItem,
} from '@/utils/serviceRecords'
import type { PresenterSlide } from '@/utils/presenterSlides'
import { verses } from '../../support/presenterSlides'
import { DECK, HYMN, LOGO, PASSAGE, WELCOME } from '../../support/serviceItems'

const GENESIS_1 = verses(5)

/** The slides a test Bible gives: Genesis 1:1–5 for the passage, the record for the rest. */
const slidesOf = (item: Parameters<typeof storedItemSlides>[0]) =>
  item.kind === 'scripture' ? passageSlides(item.content, GENESIS_1) : storedItemSlides(item)

const texts = (slides: readonly PresenterSlide[]) => slides.map((slide) => slide.text)

/** An item as compared across copies, which give it a new id. */
const withoutId = (item: ServiceItem) => ({ ...item, id: '' })

describe('expanding a service', () => {
  const expanded = expandService([PASSAGE, HYMN, DECK, WELCOME, LOGO], slidesOf)

  it('joins every item’s slides in item order', () => {
    expect(texts(expanded.slides)).toEqual([
      'Verse 2',
      'Verse 3',
      'Morning has broken',
      'Praise with elation',
      'Sweet the rain',
      'Praise with elation',
      'Meeting Summary',
      'Meeting Summary',
      'Coffee after the service',
      '',
    ])
  })

  it('records the range each item holds', () => {
    expect(expanded.ranges).toEqual([
      { itemId: PASSAGE.id, start: 0, count: 2 },
      { itemId: HYMN.id, start: 2, count: 4 },
      { itemId: DECK.id, start: 6, count: 2 },
      { itemId: WELCOME.id, start: 8, count: 1 },
      { itemId: LOGO.id, start: 9, count: 1 },
    ])
  })

  it('gives every slide a reference of its own item, even a repeated chorus', () => {
    const refs = expanded.slides.map((slide) => slide.verseRef)
    expect(new Set(refs).size).toBe(refs.length)
    expect(refs[3]).toBe(`service.${HYMN.id}.1`)
  })

  it('keeps an item without slides as an empty range', () => {
    const none = expandService([HYMN, PASSAGE, WELCOME], (item) =>
      item.kind === 'scripture' ? [] : storedItemSlides(item),
    )
    expect(none.ranges.map((range) => [range.start, range.count])).toEqual([
      [0, 4],
      [4, 0],
      [4, 1],
    ])
  })

  it('draws a text item with its heading and a blank item with nothing', () => {
    expect(storedItemSlides(WELCOME)).toMatchObject([
      { source: 'song', sectionLabel: 'Welcome', text: 'Coffee after the service' },
    ])
    expect(storedItemSlides(LOGO)).toMatchObject([{ source: 'song', sectionLabel: '', text: '' }])
  })
})

describe('the live item and the next slide', () => {
  const { ranges } = expandService([PASSAGE, HYMN, WELCOME], slidesOf)

  it.each([
    [0, 0],
    [1, 0],
    [2, 1],
    [5, 1],
    [6, 2],
    [7, -1],
    [-1, -1],
  ])('slide %i belongs to item %i', (index, item) => {
    expect(itemIndexAt(ranges, index)).toBe(item)
  })

  it.each([
    [0, { slideIndex: 1, itemIndex: 0, startsItem: false }],
    [1, { slideIndex: 2, itemIndex: 1, startsItem: true }],
    [4, { slideIndex: 5, itemIndex: 1, startsItem: false }],
    [5, { slideIndex: 6, itemIndex: 2, startsItem: true }],
    [6, null],
  ])('after slide %i comes %o', (index, preview) => {
    expect(nextPreview(ranges, index)).toEqual(preview)
  })

  it('passes over an item without slides to the next that has some', () => {
    const gap = expandService([PASSAGE, HYMN, WELCOME], (item) =>
      item.kind === 'song' ? [] : slidesOf(item),
    )
    expect(nextPreview(gap.ranges, 1)).toEqual({ slideIndex: 2, itemIndex: 2, startsItem: true })
  })
})

describe('reordering', () => {
  const items = ['a', 'b', 'c', 'd']
  it.each([
    [0, 2, ['b', 'c', 'a', 'd']],
    [3, 0, ['d', 'a', 'b', 'c']],
    [1, 2, ['a', 'c', 'b', 'd']],
    [2, 1, ['a', 'c', 'b', 'd']],
    [0, -1, ['a', 'b', 'c', 'd']],
    [3, 4, ['a', 'b', 'c', 'd']],
    [-1, 0, ['a', 'b', 'c', 'd']],
  ])('moving %i to %i gives %o', (from, to, expected) => {
    expect(movedItem(items, from, to)).toEqual(expected)
  })

  it('never changes the list it was given', () => {
    movedItem(items, 0, 3)
    expect(items).toEqual(['a', 'b', 'c', 'd'])
  })
})

describe('duplicating', () => {
  const service: Service = {
    id: 'service-last',
    title: 'Sunday 13 December',
    createdAt: '2026-12-10T09:00:00.000Z',
    updatedAt: '2026-12-13T09:00:00.000Z',
    items: [PASSAGE, HYMN],
  }

  it('copies every item under new ids and a new title', () => {
    const copy = duplicateService(service, 'Sunday 20 December', '2026-12-16T10:00:00.000Z')
    expect(copy.id).not.toBe(service.id)
    expect(copy.title).toBe('Sunday 20 December')
    expect(copy.createdAt).toBe('2026-12-16T10:00:00.000Z')
    expect(copy.items.map((item) => item.id)).not.toContain(PASSAGE.id)
    expect(copy.items.map(withoutId)).toEqual(service.items.map(withoutId))
  })

  it('shares nothing with the original', () => {
    const copy = duplicateService(service)
    expect(copy.title).toBe('Sunday 13 December (copy)')
    if (copy.items[1]!.kind === 'song') copy.items[1]!.content.order.push('Verse 1')
    expect(HYMN.kind === 'song' && HYMN.content.order).toHaveLength(4)
  })
})

describe('stored records', () => {
  it('reads back every kind of item it writes', () => {
    for (const item of [PASSAGE, HYMN, WELCOME, LOGO]) {
      expect(readServiceItem(JSON.parse(JSON.stringify(item)))).toEqual(item)
    }
    expect(readServiceItem(DECK)).toMatchObject({
      kind: 'deck',
      content: { deckId: 'deck-notices' },
    })
  })

  it.each([
    ['an unknown kind', { ...WELCOME, kind: 'video' }],
    [
      'a passage ending before it starts',
      { ...PASSAGE, content: { ...PASSAGE.content, toVerse: 1 } },
    ],
    ['a song without sections', { ...HYMN, content: { ...HYMN.content, sections: [] } }],
    ['a text without a body', { ...WELCOME, content: { heading: 'Hi' } }],
    ['no content', { id: 'x', kind: 'blank', title: '' }],
  ])('refuses %s', (_case, value) => {
    expect(readServiceItem(value)).toBeNull()
  })

  it('drops an order entry that names no section, and orders every section when none is left', () => {
    const read = readServiceItem({ ...HYMN, content: { ...HYMN.content, order: ['Coda'] } })
    expect(read?.kind === 'song' && read.content.order).toEqual(['Verse 1', 'Chorus', 'Verse 2'])
  })

  it('keeps a service whose unreadable items are left out', () => {
    const read = readService({ id: 's', title: '  ', items: [WELCOME, { kind: 'video' }] })
    expect(read).toMatchObject({ id: 's', title: 'Untitled service', items: [WELCOME] })
  })
})

describe('titles and library links', () => {
  it.each([
    [2, 3, 'Genesis 1:2–3 (KJV)'],
    [4, 4, 'Genesis 1:4 (KJV)'],
  ])('a passage of verses %i to %i is called %s', (fromVerse, toVerse, title) => {
    if (PASSAGE.kind !== 'scripture') throw new Error('not a passage')
    expect(passageTitle({ ...PASSAGE.content, fromVerse, toVerse })).toBe(title)
  })

  it('marks a song or deck whose library original is gone', () => {
    const library = { songIds: new Set(['custom-morning']), deckIds: new Set<string>() }
    expect([HYMN, DECK, WELCOME].map((item) => isOrphaned(item, library))).toEqual([
      false,
      true,
      false,
    ])
  })
})

describe('names', () => {
  it.each([
    ['a Wednesday', new Date(2026, 11, 16, 9), 'Sunday 20 December'],
    ['a Sunday', new Date(2026, 11, 20, 9), 'Sunday 20 December'],
    ['a Saturday at the year’s end', new Date(2026, 11, 26, 23), 'Sunday 27 December'],
  ])('a service made on %s is named for %s', (_day, today, title) => {
    expect(newServiceTitle(today)).toBe(title)
  })

  it('captions each kind of slide', () => {
    const slides = expandService([PASSAGE, HYMN, DECK, LOGO], slidesOf).slides
    expect([0, 2, 6, 8].map((index) => slideCaption(slides[index]!))).toEqual([
      'Genesis 1:2',
      'Verse 1',
      'Summary',
      'Blank',
    ])
  })
})
