import { format, parseISO } from 'date-fns'
import type { PlanDay } from '@/services/plans.service'

/** The user's calendar date as the plan dates are written, YYYY-MM-DD. */
export const calendarDate = (now: Date) => format(now, 'yyyy-MM-dd')

/** "2027-03-28" as "Sun 28 Mar 2027"; a calendar date, so no time zone can shift it. */
export const dayDateLabel = (date: string) => format(parseISO(date), 'EEE d MMM yyyy')

/** The day of a dated schedule that falls on the date; none before the start or after the end. */
export function dayFallingOn(days: readonly PlanDay[], date: string): PlanDay | null {
  return days.find((day) => day.date === date) ?? null
}

/** The days before today's that the reader has not completed. */
export const daysBehind = (todaysDayNumber: number, currentDay: number) =>
  Math.max(0, todaysDayNumber - 1 - currentDay)

/**
 * The day "Mark done" records: the next one unread. A reader who is behind catches up a day at
 * a time, so no unread day is ever counted as read.
 */
export const nextDayToRead = (currentDay: number) => currentDay + 1

/** "You are 1 day behind", "You are 3 days behind"; nothing when up to date. */
export function behindText(behindBy: number): string | null {
  if (behindBy <= 0) return null
  return `You are ${behindBy} ${behindBy === 1 ? 'day' : 'days'} behind`
}
