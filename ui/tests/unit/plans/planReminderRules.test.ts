import { describe, expect, it } from 'vitest'
import type { TodaysReading } from '@/services/plans.service'
import {
  dueReminders,
  localClock,
  planOfNotification,
  readPlanReminders,
  reminderNotice,
  reminderNotificationId,
  type PlanReminders,
} from '@/utils/planReminders'

describe('the user’s clock in a time zone', () => {
  it.each<[string, string, string, { date: string; time: string }]>([
    ['UTC itself', '2027-03-27T23:30:00Z', 'UTC', { date: '2027-03-27', time: '23:30' }],
    [
      'east of the date line',
      '2027-03-27T23:30:00Z',
      'Pacific/Auckland',
      { date: '2027-03-28', time: '12:30' },
    ],
    [
      'west of Greenwich',
      '2027-03-28T03:30:00Z',
      'America/New_York',
      { date: '2027-03-27', time: '23:30' },
    ],
    [
      'Berlin before its spring change',
      '2027-03-28T00:30:00Z',
      'Europe/Berlin',
      { date: '2027-03-28', time: '01:30' },
    ],
    [
      'Berlin after its spring change',
      '2027-03-28T01:30:00Z',
      'Europe/Berlin',
      { date: '2027-03-28', time: '03:30' },
    ],
  ])('%s', (_case, instant, timeZone, clock) => {
    expect(localClock(new Date(instant), timeZone)).toEqual(clock)
  })
})

describe('which reminders are due', () => {
  const reminders: PlanReminders = {
    morning: { time: '07:00', handledOn: null },
    evening: { time: '19:30', handledOn: '2027-03-27' },
    handled: { time: '06:00', handledOn: '2027-03-28' },
  }

  it.each<[string, string, string[]]>([
    ['none before the first time', '06:59', []],
    ['a time that has come, once a day', '07:00', ['morning']],
    ['every time that has passed, handled yesterday or never', '21:00', ['morning', 'evening']],
  ])('%s', (_case, time, due) => {
    expect(dueReminders(reminders, { date: '2027-03-28', time })).toEqual(due)
  })

  it('comes due again on the next day', () => {
    expect(dueReminders(reminders, { date: '2027-03-29', time: '06:30' })).toEqual(['handled'])
  })
})

describe('the stored record', () => {
  it('keeps valid entries and drops the rest', () => {
    expect(
      readPlanReminders({
        a: { time: '08:15', handledOn: '2027-03-28' },
        b: { time: '24:00', handledOn: null },
        c: { time: '8:15' },
        d: { time: '21:45', handledOn: 'yesterday' },
        e: 'noon',
      }),
    ).toEqual({
      a: { time: '08:15', handledOn: '2027-03-28' },
      d: { time: '21:45', handledOn: null },
    })
  })

  it.each([null, [], 'x', 3])('reads %j as no reminders', (value) => {
    expect(readPlanReminders(value)).toEqual({})
  })
})

describe('the notification', () => {
  const reading: TodaysReading = {
    planId: 'p1',
    title: 'Gospels in 30 days',
    icon: null,
    color: null,
    dayNumber: 5,
    date: '2027-03-28',
    dayTitle: 'New birth',
    verseRefs: ['JHN.3.1', 'MAT.5.1'],
    currentDay: 3,
    done: false,
    behindBy: 1,
  }

  it('names the plan and lists the passages', () => {
    expect(reminderNotice(reading)).toEqual({
      title: "Today's reading: Gospels in 30 days",
      body: 'John 3, Matthew 5',
    })
  })

  it('falls back to the day’s title when the day has no passages', () => {
    expect(reminderNotice({ ...reading, verseRefs: [] }).body).toBe('New birth')
  })

  it.each<[string, string | null]>([
    [reminderNotificationId('p1'), 'p1'],
    ['plan-reminder:', null],
    ['update-ready', null],
  ])('the click on %j opens plan %j', (id, planId) => {
    expect(planOfNotification(id)).toBe(planId)
  })
})
