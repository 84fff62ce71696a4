/** Calendar event records: categories, reading stored events, and the day an event belongs to. */
import { addDays, startOfDay } from 'date-fns'

export type CategoryId =
  'service' | 'speaker' | 'rehearsal' | 'prayer' | 'task' | 'meeting' | 'reading' | 'personal'

export interface CalendarCategory {
  id: CategoryId
  label: string
  colour: string
}

// Fixed data colours of the categories, not theme colours: events look the same in both themes.
export const CATEGORIES: readonly CalendarCategory[] = [
  { id: 'service', label: 'Service', colour: '#2563eb' },
  { id: 'speaker', label: 'Speaker', colour: '#7c3aed' },
  { id: 'rehearsal', label: 'Rehearsal', colour: '#ea580c' },
  { id: 'prayer', label: 'Prayer', colour: '#16a34a' },
  { id: 'task', label: 'Task', colour: '#475569' },
  { id: 'meeting', label: 'Meeting', colour: '#0284c7' },
  { id: 'reading', label: 'Reading', colour: '#b45309' },
  { id: 'personal', label: 'Personal', colour: '#e11d48' },
]

export interface CalendarEvent {
  id: string
  title: string
  category: CategoryId
  /** UTC instant; for an all-day event the UTC midnight of its date (a date, not a moment). */
  start: string
  end: string
  allDay: boolean
  location?: string
  speaker?: string
  description?: string
}

export type CalendarEventDraft = Omit<CalendarEvent, 'id'>

export function categoryOf(id: string): CalendarCategory {
  return CATEGORIES.find((category) => category.id === id) ?? CATEGORIES[0]!
}

const OPTIONAL_TEXTS = ['location', 'speaker', 'description'] as const

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

const isInstant = (value: unknown): value is string =>
  typeof value === 'string' && !Number.isNaN(Date.parse(value))

/** One stored event, field by field; null when it cannot be shown as an event. */
export function readEvent(value: unknown): CalendarEvent | null {
  if (!isRecord(value) || typeof value.id !== 'string' || value.id === '') return null
  if (typeof value.title !== 'string' || value.title.trim() === '') return null
  if (!isInstant(value.start) || !isInstant(value.end)) return null
  const event: CalendarEvent = {
    id: value.id,
    title: value.title.trim(),
    category: categoryOf(typeof value.category === 'string' ? value.category : '').id,
    start: new Date(value.start).toISOString(),
    end: new Date(value.end).toISOString(),
    allDay: value.allDay === true,
  }
  for (const key of OPTIONAL_TEXTS) {
    const text = value[key]
    if (typeof text === 'string' && text.trim() !== '') event[key] = text
  }
  return event
}

export interface StoredEvents {
  events: CalendarEvent[]
  /** True when some stored text or record could not be read and was left out. */
  droppedSome: boolean
}

/** Reads the stored list; bad records are left out, never the whole list. */
export function readStoredEvents(text: string | null): StoredEvents {
  if (text === null) return { events: [], droppedSome: false }
  let stored: unknown
  try {
    stored = JSON.parse(text)
  } catch {
    return { events: [], droppedSome: true }
  }
  if (!Array.isArray(stored)) return { events: [], droppedSome: true }
  const events = stored.map(readEvent).filter((event) => event !== null)
  return { events, droppedSome: events.length !== stored.length }
}

/** The UTC midnight that stores a local calendar date for an all-day event. */
function allDayInstant(localDate: Date): string {
  return new Date(
    Date.UTC(localDate.getFullYear(), localDate.getMonth(), localDate.getDate()),
  ).toISOString()
}

/**
 * The local midnight of the day an event belongs to. An all-day event keeps its date in
 * every time zone; one stored before that rule (not at UTC midnight) keeps the date it
 * showed here.
 */
export function eventDay(event: Pick<CalendarEvent, 'start' | 'allDay'>): Date {
  const start = new Date(event.start)
  const isUtcMidnight = event.start.endsWith('T00:00:00.000Z')
  if (event.allDay && isUtcMidnight) {
    return new Date(start.getUTCFullYear(), start.getUTCMonth(), start.getUTCDate())
  }
  return startOfDay(start)
}

/** The all-day record of a local date: that date's UTC midnight to the next. */
export function allDayRange(localDate: Date): Pick<CalendarEvent, 'start' | 'end'> {
  return { start: allDayInstant(localDate), end: allDayInstant(addDays(localDate, 1)) }
}
