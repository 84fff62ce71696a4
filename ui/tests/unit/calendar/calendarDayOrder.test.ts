import { afterAll, describe, expect, it } from 'vitest'
import { allDayRange, type CalendarEvent } from '@/utils/calendarEvents'
import { eventsOn } from '@/utils/calendarGrid'

// Tokyo is nine hours east of UTC: an all-day event's stored UTC midnight is 9:00 there.
const originalZone = process.env.TZ
process.env.TZ = 'Asia/Tokyo'
afterAll(() => {
  process.env.TZ = originalZone
})

const DAY = new Date(2026, 11, 13)

function timedAt(id: string, hour: number): CalendarEvent {
  const start = new Date(2026, 11, 13, hour)
  const end = new Date(2026, 11, 13, hour + 1)
  const times = { start: start.toISOString(), end: end.toISOString() }
  return { id, title: id, category: 'service', ...times, allDay: false }
}

const allDay = (id: string): CalendarEvent => ({
  id,
  title: id,
  category: 'service',
  ...allDayRange(DAY),
  allDay: true,
})

describe('the order of a day east of UTC', () => {
  it.each<[string, CalendarEvent[], string[]]>([
    ['before a 7:00 prayer', [timedAt('prayer', 7), allDay('feast')], ['feast', 'prayer']],
    [
      'before an 8:00 and an 11:00',
      [timedAt('late', 11), allDay('feast'), timedAt('early', 8)],
      ['feast', 'early', 'late'],
    ],
    [
      'with its fellows',
      [timedAt('prayer', 6), allDay('fast'), allDay('feast')],
      ['fast', 'feast', 'prayer'],
    ],
  ])('an all-day event comes first: %s', (_, events, order) => {
    expect(eventsOn(events, DAY).map((event) => event.id)).toEqual(order)
  })
})
