import { addDays, format, startOfDay } from 'date-fns'
import { catalogBook } from '@/services/bibleCatalog'
import type { Plan, PlanParticipant } from '@/services/plans.service'

export type DayState = 'done' | 'current' | 'upcoming'

const sameId = (left: string, right: string) => left.toLowerCase() === right.toLowerCase()

/** The signed-in user's participant record; ids compare without letter case. */
export function ownParticipant(plan: Plan, userId: string | undefined): PlanParticipant | null {
  if (!userId) return null
  return plan.participants.find((participant) => sameId(participant.userId, userId)) ?? null
}

export const isPlanOwner = (plan: Plan, userId: string | undefined) =>
  userId !== undefined && sameId(plan.createdBy, userId)

/**
 * Whole percent done, rounded down so that a plan shows 100 only once every day is done
 * (199 of 200 days is 99 %, never a rounded-up 100).
 */
export function percentDone(currentDay: number, days: number): number {
  if (days <= 0) return 0
  return Math.floor((Math.min(Math.max(currentDay, 0), days) / days) * 100)
}

export const isPlanComplete = (currentDay: number, days: number) => days > 0 && currentDay >= days

export function dayState(dayNumber: number, currentDay: number): DayState {
  if (currentDay >= dayNumber) return 'done'
  return currentDay + 1 === dayNumber ? 'current' : 'upcoming'
}

/**
 * Today's local calendar date plus the days still to read, as "14 Dec 2026"; none when
 * nothing is left. Calendar arithmetic, so a daylight-saving change never shifts the day.
 */
export function estimatedFinish(currentDay: number, days: number, now: Date): string | null {
  const remaining = days - currentDay
  if (remaining <= 0) return null
  return format(addDays(startOfDay(now), remaining), 'd MMM yyyy')
}

/** "JHN.3.1" as "John 3"; a reference to an unknown book shows unchanged. */
export function verseRefLabel(verseRef: string): string {
  const [code = '', chapter] = verseRef.split('.')
  const book = catalogBook(code)
  if (!book) return verseRef
  return chapter === undefined ? book.longName : `${book.longName} ${chapter}`
}

/** "1 day", "2 days": the count and the word, with an s unless the count is 1. */
export const countOf = (count: number, word: string) => `${count} ${word}${count === 1 ? '' : 's'}`

/** The number of the day the client appends next: one more than the days the plan has. */
export const nextDayNumber = (plan: Plan) => plan.days.length + 1
