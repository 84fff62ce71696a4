/** The event dialog's form: what it opens with and the record it saves. */
import { addHours, format, isValid, parse } from 'date-fns'
import {
  allDayRange,
  eventDay,
  type CalendarEvent,
  type CalendarEventDraft,
  type CategoryId,
} from './calendarEvents'

export interface EventForm {
  title: string
  category: CategoryId
  /** Local date and time as the input shows it (2026-12-14T09:00); empty when cleared. */
  start: string
  end: string
  allDay: boolean
  location: string
  speaker: string
  notes: string
}

const LOCAL_INPUT = "yyyy-MM-dd'T'HH:mm"

const toLocalInput = (date: Date) => format(date, LOCAL_INPUT)

function fromLocalInput(text: string): Date | null {
  const date = parse(text, LOCAL_INPUT, new Date())
  return isValid(date) ? date : null
}

/** The speaker field belongs to these categories; a speaker typed earlier is still saved. */
export const SPEAKER_CATEGORIES: readonly CategoryId[] = ['service', 'speaker']

export function newEventForm(start: Date, end: Date = addHours(start, 1)): EventForm {
  return {
    title: '',
    category: 'service',
    start: toLocalInput(start),
    end: toLocalInput(end),
    allDay: false,
    location: '',
    speaker: '',
    notes: '',
  }
}

export function eventForm(event: CalendarEvent): EventForm {
  const start = event.allDay ? eventDay(event) : new Date(event.start)
  return {
    title: event.title,
    category: event.category,
    start: toLocalInput(start),
    end: toLocalInput(event.allDay ? addHours(start, 24) : new Date(event.end)),
    allDay: event.allDay,
    location: event.location ?? '',
    speaker: event.speaker ?? '',
    notes: event.description ?? '',
  }
}

export function formIsComplete(form: EventForm): boolean {
  return form.title.trim() !== '' && form.start !== '' && form.end !== ''
}

/** Optional texts trimmed; an empty one is sent as absent so an update drops it. */
const optionalText = (text: string) => text.trim() || undefined

/** The record the dialog saves; null when a time cannot be read. */
export function formToDraft(form: EventForm): CalendarEventDraft | null {
  const start = fromLocalInput(form.start)
  const typedEnd = fromLocalInput(form.end)
  if (!start || !typedEnd || form.title.trim() === '') return null
  const end = typedEnd > start ? typedEnd : addHours(start, 1)
  const times = form.allDay
    ? allDayRange(start)
    : { start: start.toISOString(), end: end.toISOString() }
  return {
    title: form.title.trim(),
    category: form.category,
    ...times,
    allDay: form.allDay,
    location: optionalText(form.location),
    speaker: optionalText(form.speaker),
    description: optionalText(form.notes),
  }
}
