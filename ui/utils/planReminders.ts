import type { TodaysReading } from '@/services/plans.service'
import { verseRefLabel } from './planProgress'

/** A plan's daily reminder on this machine: the time of day, and the last date it was handled. */
export interface PlanReminder {
  /** "HH:MM", 24-hour, in the user's time zone. */
  time: string
  /** "YYYY-MM-DD": the user's date on which it last came due (shown, or not needed). */
  handledOn: string | null
}

export type PlanReminders = Record<string, PlanReminder>

/** The user's date and time of day in a time zone. */
export interface LocalClock {
  date: string
  time: string
}

const TIME_PATTERN = /^([01]\d|2[0-3]):[0-5]\d$/
const DATE_PATTERN = /^\d{4}-\d{2}-\d{2}$/

export const isReminderTime = (value: unknown): value is string =>
  typeof value === 'string' && TIME_PATTERN.test(value)

function readReminder(value: unknown): PlanReminder | null {
  if (typeof value !== 'object' || value === null) return null
  const { time, handledOn } = value as Record<string, unknown>
  if (!isReminderTime(time)) return null
  const handled = typeof handledOn === 'string' && DATE_PATTERN.test(handledOn) ? handledOn : null
  return { time, handledOn: handled }
}

/** The stored record, entry by entry: an entry that is not a reminder is dropped. */
export function readPlanReminders(value: unknown): PlanReminders {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return {}
  const reminders: PlanReminders = {}
  for (const [planId, entry] of Object.entries(value)) {
    const reminder = readReminder(entry)
    if (reminder) reminders[planId] = reminder
  }
  return reminders
}

/** `now` as the user's calendar date and clock in `timeZone`. */
export function localClock(now: Date, timeZone: string): LocalClock {
  const parts = new Intl.DateTimeFormat('en-CA', {
    timeZone,
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
    hourCycle: 'h23',
  }).formatToParts(now)
  const part = (type: Intl.DateTimeFormatPartTypes) =>
    parts.find((candidate) => candidate.type === type)?.value ?? ''
  return {
    date: `${part('year')}-${part('month')}-${part('day')}`,
    time: `${part('hour')}:${part('minute')}`,
  }
}

/** The plans whose reminder time has come today and that were not handled today. */
export function dueReminders(reminders: PlanReminders, clock: LocalClock): string[] {
  return Object.entries(reminders)
    .filter(([, reminder]) => reminder.handledOn !== clock.date && reminder.time <= clock.time)
    .map(([planId]) => planId)
}

/** The notification id of a plan's reminder, and the plan a clicked one names. */
const NOTIFICATION_PREFIX = 'plan-reminder:'
export const reminderNotificationId = (planId: string) => `${NOTIFICATION_PREFIX}${planId}`
export const planOfNotification = (id: string): string | null =>
  id.startsWith(NOTIFICATION_PREFIX) && id.length > NOTIFICATION_PREFIX.length
    ? id.slice(NOTIFICATION_PREFIX.length)
    : null

/** What the desktop shows for a reading that is not done yet. */
export function reminderNotice(reading: TodaysReading): { title: string; body: string } {
  const passages = reading.verseRefs.map(verseRefLabel).join(', ')
  return {
    title: `Today's reading: ${reading.title}`,
    body: passages || reading.dayTitle || `Day ${reading.dayNumber}`,
  }
}
