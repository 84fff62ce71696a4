import { describe, expect, it } from 'vitest'
import {
  buildLiveStatus,
  IDLE_STATUS,
  readLiveStatus,
  type LiveStatusSource,
} from '@/utils/liveStatus'
import { expandService, passageSlides, storedItemSlides } from '@/utils/serviceOrder'
import type { ServiceItem } from '@/utils/serviceRecords'
import { verses } from '../../support/presenterSlides'
import { DECK, HYMN, PASSAGE, WELCOME } from '../../support/serviceItems'

const ITEMS = [PASSAGE, HYMN, DECK, WELCOME]
const STARTED_AT = '2026-12-20T10:30:00.000Z'

const slidesOf = (item: ServiceItem) =>
  item.kind === 'scripture' ? passageSlides(item.content, verses(5)) : storedItemSlides(item)

// Genesis 1:2–3 (0–1), the hymn's four sections (2–5), two notices (6–7), the welcome (8).
const SERVICE = expandService(ITEMS, slidesOf)

/** The operator's state with the service live on slide `currentIndex`. */
function inService(currentIndex: number, shown: Partial<LiveStatusSource> = {}): LiveStatusSource {
  return {
    slides: SERVICE.slides,
    currentIndex,
    isBlanked: false,
    textHidden: false,
    message: '',
    service: {
      title: 'Advent 4',
      startedAt: STARTED_AT,
      items: ITEMS.map(({ title, kind }) => ({ title, kind })),
      ranges: SERVICE.ranges,
    },
    ...shown,
  }
}

describe('the live status of a service', () => {
  it('names the service, its running order and the live item', () => {
    const status = buildLiveStatus(inService(3))
    expect(status).toMatchObject({
      live: true,
      serviceName: 'Advent 4',
      startedAt: STARTED_AT,
      item: { index: 1, title: 'Morning hymn', kind: 'song' },
    })
    expect(status.items).toEqual([
      { index: 0, title: 'Genesis 1:2–3 (KJV)', kind: 'scripture', slideCount: 2 },
      { index: 1, title: 'Morning hymn', kind: 'song', slideCount: 4 },
      { index: 2, title: 'Notices', kind: 'deck', slideCount: 2 },
      { index: 3, title: 'Welcome', kind: 'text', slideCount: 1 },
    ])
  })

  it.each([
    {
      where: 'inside an item: its next slide',
      at: 3,
      slide: { index: 1, count: 4, heading: 'Chorus', text: 'Praise with elation' },
      next: { kind: 'slide', title: 'Verse 2', text: 'Sweet the rain' },
    },
    {
      where: 'at an item’s end: the next item',
      at: 5,
      slide: { index: 3, count: 4, heading: 'Chorus', text: 'Praise with elation' },
      next: { kind: 'item', title: 'Notices', text: 'Meeting Summary' },
    },
    {
      where: 'on a passage: the verse reference as heading',
      at: 0,
      slide: { index: 0, count: 2, heading: 'Genesis 1:2', text: 'Verse 2' },
      next: { kind: 'slide', title: 'Genesis 1:3', text: 'Verse 3' },
    },
    {
      where: 'on the last slide: the end',
      at: 8,
      slide: { index: 0, count: 1, heading: 'Welcome', text: 'Coffee after the service' },
      next: { kind: 'end', title: '', text: '' },
    },
  ])('shows the slide and what follows $where', ({ at, slide, next }) => {
    const status = buildLiveStatus(inService(at))
    expect(status.slide).toEqual(slide)
    expect(status.next).toEqual(next)
  })

  it('reports a blanked or cleared screen and the stage message with the slide', () => {
    const status = buildLiveStatus(
      inService(2, { isBlanked: true, textHidden: true, message: 'Two minutes' }),
    )
    expect(status).toMatchObject({
      blanked: true,
      textHidden: true,
      message: 'Two minutes',
      slide: { text: 'Morning has broken' },
    })
  })

  it('gives the stage a song slide’s chords, and none to a slide without them', () => {
    const chords = '[G]Morning has [D]broken'
    const slides = SERVICE.slides.map((slide, index) =>
      index === 2 && slide.source === 'song' ? { ...slide, chords } : slide,
    )
    expect(buildLiveStatus({ ...inService(2), slides }).slide?.chords).toBe(chords)
    expect(buildLiveStatus({ ...inService(3), slides }).slide).not.toHaveProperty('chords')
  })
})

describe('the live status without a service', () => {
  it('has nothing live when no slides are loaded, and keeps the message', () => {
    const status = buildLiveStatus({
      slides: [],
      currentIndex: 0,
      isBlanked: true,
      textHidden: false,
      message: 'Wrap up',
      service: null,
    })
    expect(status).toEqual({
      live: false,
      serviceName: null,
      startedAt: null,
      items: [],
      item: null,
      slide: null,
      next: null,
      blanked: true,
      textHidden: false,
      message: 'Wrap up',
    })
  })

  it('counts a single presentation’s slides as one list, with no running order', () => {
    const single = { ...inService(1), slides: verses(3), service: null }
    const status = buildLiveStatus(single)
    expect(status).toMatchObject({ live: true, serviceName: null, startedAt: null, items: [] })
    expect(status.item).toBeNull()
    expect(status.slide).toEqual({ index: 1, count: 3, heading: 'Genesis 1:2', text: 'Verse 2' })
    expect(status.next).toEqual({ kind: 'slide', title: 'Genesis 1:3', text: 'Verse 3' })
    expect(buildLiveStatus({ ...single, currentIndex: 2 }).next?.kind).toBe('end')
  })
})

describe('reading a live status that came from elsewhere', () => {
  const good = buildLiveStatus(inService(5, { message: 'Two minutes' }))

  it.each([
    ['a service’s status', good],
    ['the idle status', IDLE_STATUS],
    ['a slide with chords', { ...good, slide: { ...good.slide!, chords: '[G]Morning' } }],
  ])('takes %s', (_, status) => {
    expect(readLiveStatus(JSON.parse(JSON.stringify(status)))).toEqual(status)
  })

  it.each([
    ['nothing', null],
    ['items that are not a list', { ...good, items: 'none' }],
    ['an item without a slide count', { ...good, items: [{ index: 0, title: 'A', kind: 'song' }] }],
    ['a negative slide index', { ...good, slide: { ...good.slide!, index: -1 } }],
    ['chords that are not text', { ...good, slide: { ...good.slide!, chords: 3 } }],
    ['an unknown kind of next', { ...good, next: { kind: 'later', title: '', text: '' } }],
    ['a message that is not text', { ...good, message: null }],
    ['a blank flag that is not true or false', { ...good, blanked: 'yes' }],
  ])('refuses %s', (_, value) => {
    expect(readLiveStatus(value)).toBeNull()
  })
})
