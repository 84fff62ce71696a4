import { createPinia, setActivePinia } from 'pinia'
import { afterAll, beforeEach, describe, expect, it } from 'vitest'
import {
  CALENDAR_BACKUP_KEY,
  CALENDAR_EVENTS_KEY,
  CALENDAR_SAVE_FAILED,
  useCalendarStore,
} from '@/stores/calendar.store'
import { eventDay, readEvent, type CalendarEventDraft } from '@/utils/calendarEvents'
import { formToDraft, newEventForm } from '@/utils/calendarEventForm'
import { eventsOn } from '@/utils/calendarGrid'

// Node reads TZ again whenever it is assigned; every date below is local to this zone
// unless a test switches it.
const originalZone = process.env.TZ
process.env.TZ = 'Europe/Berlin'
afterAll(() => {
  process.env.TZ = originalZone
})

function useZone(zone: string, januaryOffsetMinutes: number): void {
  process.env.TZ = zone
  // Guards the test itself: a runner that ignores TZ would make the checks below meaningless.
  expect(new Date(2026, 0, 1).getTimezoneOffset()).toBe(januaryOffsetMinutes)
}

function freshStore() {
  setActivePinia(createPinia())
  return useCalendarStore()
}

const stored = (key: string): unknown => JSON.parse(localStorage.getItem(key) ?? 'null')

const service: CalendarEventDraft = {
  title: 'Morning service',
  category: 'service',
  start: '2026-12-13T09:00:00.000Z',
  end: '2026-12-13T10:30:00.000Z',
  allDay: false,
}

beforeEach(() => {
  localStorage.clear()
  process.env.TZ = 'Europe/Berlin'
})

describe('reading a stored event', () => {
  const good = { id: 'e1', ...service }
  it.each<[string, unknown, unknown]>([
    ['a complete event', good, good],
    ['a title to trim', { ...good, title: '  Choir  ' }, { ...good, title: 'Choir' }],
    ['an unknown category', { ...good, category: 'party' }, { ...good, category: 'service' }],
    ['allDay that is not true', { ...good, allDay: 'yes' }, { ...good, allDay: false }],
    [
      'optional texts, empty ones left out',
      { ...good, location: 'Hall', speaker: ' ', description: 7 },
      { ...good, location: 'Hall' },
    ],
    ['no id', { ...good, id: '' }, null],
    ['a blank title', { ...good, title: '  ' }, null],
    ['an unreadable start', { ...good, start: 'soon' }, null],
    ['no end', { ...good, end: undefined }, null],
    ['not a record', ['e1'], null],
  ])('%s', (_label, value, expected) => {
    expect(readEvent(value)).toEqual(expected)
  })
})

describe('loading the stored calendar', () => {
  it('drops only the bad records and keeps the stored text under the backup key', () => {
    const text = JSON.stringify([
      { id: 'e1', ...service },
      { id: 'e2', title: '' },
    ])
    localStorage.setItem(CALENDAR_EVENTS_KEY, text)
    const calendar = freshStore()
    expect(calendar.events.map((event) => event.id)).toEqual(['e1'])
    expect(localStorage.getItem(CALENDAR_BACKUP_KEY)).toBe(text)
  })

  it.each([
    ['unreadable JSON', '[{"id": "e1",'],
    ['JSON that is not a list', '{"id":"e1"}'],
  ])('keeps %s under the backup key, so the next save cannot destroy it', (_label, text) => {
    localStorage.setItem(CALENDAR_EVENTS_KEY, text)
    const calendar = freshStore()
    expect(calendar.events).toEqual([])
    calendar.addEvent(service)
    expect(localStorage.getItem(CALENDAR_BACKUP_KEY)).toBe(text)
    expect(stored(CALENDAR_EVENTS_KEY)).toHaveLength(1)
  })

  it('writes no backup when everything was read', () => {
    localStorage.setItem(CALENDAR_EVENTS_KEY, JSON.stringify([{ id: 'e1', ...service }]))
    freshStore()
    expect(localStorage.getItem(CALENDAR_BACKUP_KEY)).toBeNull()
  })
})

describe('changing events', () => {
  it('adds with a new id, merges updates, deletes, and writes the whole list each time', () => {
    const calendar = freshStore()
    const added = calendar.addEvent(service)
    expect(added.id).toMatch(/^[0-9a-f-]{36}$/)
    expect(stored(CALENDAR_EVENTS_KEY)).toEqual([{ ...service, id: added.id }])

    calendar.updateEvent(added.id, { title: 'Evening service', location: undefined })
    calendar.updateEvent('unknown', { title: 'Ignored' })
    expect(stored(CALENDAR_EVENTS_KEY)).toEqual([
      { ...service, id: added.id, title: 'Evening service' },
    ])

    calendar.deleteEvent(added.id)
    expect(stored(CALENDAR_EVENTS_KEY)).toEqual([])
    expect(calendar.error).toBeNull()
  })

  it('keeps a change that storage refuses for this run and reports it instead of throwing', () => {
    const calendar = freshStore()
    // Fills the real storage quota of the page so the next write is refused.
    localStorage.setItem('filler', 'x'.repeat(5_000_000 - 'filler'.length))
    const added = calendar.addEvent(service)
    expect(calendar.events).toEqual([{ ...service, id: added.id }])
    expect(calendar.error).toBe(CALENDAR_SAVE_FAILED)
    expect(localStorage.getItem(CALENDAR_EVENTS_KEY)).toBeNull()

    localStorage.removeItem('filler')
    calendar.deleteEvent(added.id)
    expect(calendar.error).toBeNull()
  })
})

describe('navigation', () => {
  it.each<['day' | 'week' | 'month' | 'agenda', 'prev' | 'next', Date, Date]>([
    ['month', 'prev', new Date(2026, 2, 31), new Date(2026, 1, 28)],
    ['month', 'prev', new Date(2024, 2, 31), new Date(2024, 1, 29)],
    ['month', 'next', new Date(2026, 0, 31), new Date(2026, 1, 28)],
    ['week', 'next', new Date(2026, 11, 30), new Date(2027, 0, 6)],
    ['agenda', 'prev', new Date(2026, 11, 3), new Date(2026, 10, 26)],
    ['day', 'next', new Date(2026, 11, 31), new Date(2027, 0, 1)],
  ])('%s view, %s from %s', (view, direction, from, expected) => {
    const calendar = freshStore()
    calendar.view = view
    calendar.goToDate(from)
    calendar.navigate(direction)
    expect(calendar.currentDate).toEqual(expected)
  })

  it('derives the Sunday-to-Saturday week and the month around the current date', () => {
    const calendar = freshStore()
    calendar.goToDate(new Date(2026, 11, 16, 15, 30))
    expect(calendar.weekStart).toEqual(new Date(2026, 11, 13))
    expect(calendar.weekEnd).toEqual(new Date(2026, 11, 19, 23, 59, 59, 999))
    expect(calendar.weekDays.map((day) => day.getDate())).toEqual([13, 14, 15, 16, 17, 18, 19])
    expect([calendar.monthStart, calendar.monthEnd]).toEqual([
      new Date(2026, 11, 1),
      new Date(2026, 11, 31, 23, 59, 59, 999),
    ])
  })
})

describe('the dialog record', () => {
  it.each([
    ['an end before the start', '2026-12-14T09:00', '2026-12-14T08:00', '2026-12-14T09:00:00.000Z'],
    [
      'an end equal to the start',
      '2026-12-14T09:00',
      '2026-12-14T09:00',
      '2026-12-14T09:00:00.000Z',
    ],
    ['an end after the start', '2026-12-14T09:00', '2026-12-14T09:30', '2026-12-14T08:30:00.000Z'],
  ])('%s', (_label, start, end, expectedEnd) => {
    const form = { ...newEventForm(new Date()), title: ' Prayer ', start, end, location: '  ' }
    const draft = formToDraft(form)
    expect(draft).toMatchObject({ title: 'Prayer', start: '2026-12-14T08:00:00.000Z' })
    expect(draft?.location).toBeUndefined()
    // One hour after a start of 09:00 Berlin time is 09:00 UTC.
    expect(draft?.end).toBe(expectedEnd)
  })
})

describe('all-day events keep their date when the time zone changes', () => {
  const zones: [string, number][] = [
    ['America/Los_Angeles', 480],
    ['Pacific/Auckland', -780],
  ]

  it.each(zones)('made in %s', (zone, offset) => {
    useZone(zone, offset)
    const form = { ...newEventForm(new Date(2026, 11, 14, 9)), title: 'Retreat', allDay: true }
    const draft = formToDraft(form)!
    expect(draft).toMatchObject({
      start: '2026-12-14T00:00:00.000Z',
      end: '2026-12-15T00:00:00.000Z',
    })
    const event = { ...draft, id: 'e1' }

    for (const [otherZone, otherOffset] of zones) {
      useZone(otherZone, otherOffset)
      expect(eventDay(event)).toEqual(new Date(2026, 11, 14))
      expect(eventsOn([event], new Date(2026, 11, 14))).toEqual([event])
      expect(eventsOn([event], new Date(2026, 11, 13))).toEqual([])
    }
  })

  it('shows an all-day event stored as a local midnight on the day it showed before', () => {
    useZone('America/Los_Angeles', 480)
    const older = { start: new Date(2026, 11, 14).toISOString(), allDay: true }
    expect(older.start).toBe('2026-12-14T08:00:00.000Z')
    expect(eventDay(older)).toEqual(new Date(2026, 11, 14))
  })

  it('places a timed event on the local day of its start', () => {
    useZone('Pacific/Auckland', -780)
    expect(eventDay({ start: '2026-12-13T20:00:00.000Z', allDay: false })).toEqual(
      new Date(2026, 11, 14),
    )
  })
})
