import { afterAll, describe, expect, it } from 'vitest'
import { format } from 'date-fns'
import type { CalendarEvent } from '@/utils/calendarEvents'
import {
  endMinuteWithinDay,
  hourLabel,
  layoutDay,
  monthWeeks,
  movedStart,
  periodTitle,
  resizedEnd,
  shortTime,
  type CalendarViewName,
} from '@/utils/calendarGrid'

const originalZone = process.env.TZ
process.env.TZ = 'Europe/Berlin'
afterAll(() => {
  process.env.TZ = originalZone
})

/** A timed event between two local times given as 'YYYY-MM-DD HH:mm'. */
function timed(id: string, start: string, end: string): CalendarEvent {
  const local = (text: string) => new Date(text.replace(' ', 'T')).toISOString()
  return { id, title: id, category: 'service', start: local(start), end: local(end), allDay: false }
}

describe('the month grid', () => {
  it.each<[string, Date, number, string, string]>([
    ['December 2026', new Date(2026, 11, 14), 5, 'Sun 2026-11-29', 'Sat 2027-01-02'],
    ['February 2026', new Date(2026, 1, 10), 4, 'Sun 2026-02-01', 'Sat 2026-02-28'],
    ['August 2026', new Date(2026, 7, 1), 6, 'Sun 2026-07-26', 'Sat 2026-09-05'],
  ])('%s has its rows of whole weeks', (_label, month, rows, first, last) => {
    const weeks = monthWeeks(month)
    expect(weeks).toHaveLength(rows)
    expect(weeks.every((week) => week.length === 7)).toBe(true)
    const label = (day: Date) => format(day, 'EEE yyyy-MM-dd')
    expect([label(weeks[0]![0]!), label(weeks.at(-1)![6]!)]).toEqual([first, last])
  })
})

describe('period titles', () => {
  it.each<[CalendarViewName, Date, string]>([
    ['month', new Date(2026, 11, 14), 'December 2026'],
    ['week', new Date(2026, 11, 14), 'December 2026'],
    ['week', new Date(2026, 11, 1), 'Nov – Dec 2026'],
    ['week', new Date(2026, 11, 31), 'Dec – Jan 2027'],
    ['day', new Date(2026, 11, 14), 'Monday, December 14, 2026'],
    ['agenda', new Date(2026, 11, 14), 'Upcoming'],
  ])('%s view of %s', (view, date, title) => {
    expect(periodTitle(view, date)).toBe(title)
  })

  it('labels hours on a 12-hour clock with nothing at midnight', () => {
    expect([0, 1, 11, 12, 13, 23].map(hourLabel)).toEqual([
      '',
      '1 AM',
      '11 AM',
      '12 PM',
      '1 PM',
      '11 PM',
    ])
    expect([new Date(2026, 0, 1, 9), new Date(2026, 0, 1, 21, 30)].map(shortTime)).toEqual([
      '9am',
      '9:30pm',
    ])
  })
})

describe('moving a block', () => {
  it.each<[string, number, number, number, number]>([
    // label, pointer minute, grab offset, duration, expected start
    ['snaps to the nearest 15 minutes', 607, 0, 60, 600],
    ['keeps the grab offset', 620, 20, 60, 600],
    ['stops at midnight at the top', 5, 30, 60, 0],
    ['ends at 24:00 at the latest', 1439, 0, 120, 1320],
    ['an overnight event (22:00-02:00) is stopped so it ends at 24:00', 1330, 0, 240, 1200],
    ['a day-long event can only start at 00:00', 700, 0, 1440, 0],
    ['an event over a day long keeps a start within the day', 700, 0, 1560, 705],
    ['an event over a day long stops at the last slot', 1439, 0, 1560, 1425],
  ])('%s', (_label, pointer, grab, duration, start) => {
    expect(movedStart(pointer, grab, duration)).toBe(start)
  })
})

describe('resizing a block', () => {
  it.each<[number, number, number]>([
    // pointer minute, start minute, expected end
    [667, 540, 660],
    [545, 540, 555],
    [1439, 540, 1440],
  ])('pointer at %s with a start at %s ends at %s', (pointer, start, end) => {
    expect(resizedEnd(pointer, start)).toBe(end)
  })
})

describe('laying out a day', () => {
  const place = (events: CalendarEvent[]) =>
    layoutDay(events).map(({ event, column, columns, top, height, left, width }) => ({
      id: event.id,
      column,
      columns,
      top,
      height,
      left,
      width,
    }))

  it('puts 09:00-09:30 and 09:45-10:00 side by side: the first counts as 56.25 minutes', () => {
    expect(
      place([
        timed('late', '2026-12-14 09:45', '2026-12-14 10:00'),
        timed('early', '2026-12-14 09:00', '2026-12-14 09:30'),
      ]),
    ).toEqual([
      { id: 'early', column: 0, columns: 2, top: 576, height: 60, left: 0.5, width: 50 },
      { id: 'late', column: 1, columns: 2, top: 624, height: 60, left: 50.5, width: 50 },
    ])
  })

  it('gives each overlapping run its own column count', () => {
    const placed = place([
      timed('a', '2026-12-14 08:00', '2026-12-14 10:00'),
      timed('b', '2026-12-14 09:00', '2026-12-14 11:00'),
      timed('c', '2026-12-14 10:30', '2026-12-14 12:00'),
      timed('d', '2026-12-14 14:00', '2026-12-14 15:00'),
    ])
    expect(placed.map(({ id, column, columns }) => [id, column, columns])).toEqual([
      ['a', 0, 2],
      ['b', 1, 2],
      ['c', 0, 2],
      ['d', 0, 1],
    ])
  })

  it.each<[string, CalendarEvent, number, number]>([
    [
      'an overnight event is drawn to midnight',
      timed('n', '2026-12-14 22:00', '2026-12-15 02:00'),
      1408,
      128,
    ],
    [
      'a two-day event is drawn to midnight',
      timed('n', '2026-12-14 20:00', '2026-12-16 09:00'),
      1280,
      256,
    ],
    [
      'a short late event keeps the shortest height',
      timed('n', '2026-12-14 23:45', '2026-12-14 23:50'),
      1520,
      60,
    ],
    [
      'an event ending before it starts is drawn at the shortest height',
      timed('n', '2026-12-14 09:00', '2026-12-14 08:00'),
      576,
      60,
    ],
  ])('%s', (_label, event, top, height) => {
    expect(place([event])[0]).toMatchObject({ top, height })
  })

  it('ends an event at 1440 when it runs past midnight', () => {
    expect(endMinuteWithinDay(timed('n', '2026-12-14 22:00', '2026-12-15 02:00'))).toBe(1440)
    expect(endMinuteWithinDay(timed('n', '2026-12-14 22:00', '2026-12-14 23:15'))).toBe(1395)
  })
})
