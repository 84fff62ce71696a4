/** Placement rules of the day and week grid, the month grid's weeks, and the period titles. */
import {
  addDays,
  addMonths,
  addWeeks,
  differenceInMinutes,
  eachDayOfInterval,
  eachWeekOfInterval,
  endOfMonth,
  endOfWeek,
  format,
  isSameDay,
  isSameMonth,
  startOfMonth,
  startOfWeek,
} from 'date-fns'
import { eventDay, type CalendarEvent } from './calendarEvents'

export type CalendarViewName = 'day' | 'week' | 'month' | 'agenda'

export const HOUR_PX = 64
export const PX_PER_MINUTE = HOUR_PX / 60
export const HOUR_COLUMN_PX = 56
export const SNAP_MINUTES = 15
export const MIN_BLOCK_PX = 24
export const MIN_LAYOUT_MINUTES = 56.25
const DAY_MINUTES = 24 * 60
export const GRID_HEIGHT_PX = 24 * HOUR_PX
export const OPENING_SCROLL_PX = 7 * HOUR_PX

const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high)
const snap = (minutes: number) => Math.round(minutes / SNAP_MINUTES) * SNAP_MINUTES

export const minuteOfDay = (date: Date) => date.getHours() * 60 + date.getMinutes()

/** The minute the event ends within its start day: 1440 when it runs past midnight. */
export function endMinuteWithinDay(event: Pick<CalendarEvent, 'start' | 'end'>): number {
  const start = new Date(event.start)
  const end = new Date(event.end)
  if (end <= start) return minuteOfDay(start)
  return isSameDay(start, end) ? minuteOfDay(end) : DAY_MINUTES
}

export interface PlacedEvent {
  event: CalendarEvent
  column: number
  columns: number
  top: number
  height: number
  /** Percent of the day column. */
  left: number
  width: number
}

interface LaidOut {
  event: CalendarEvent
  start: number
  end: number
  column: number
}

/** Greedy columns: an event takes the first column free at its start, else a new one. */
function assignColumns(events: CalendarEvent[]): LaidOut[] {
  const columnEnds: number[] = []
  return [...events]
    .sort((a, b) => Date.parse(a.start) - Date.parse(b.start))
    .map((event) => {
      const start = minuteOfDay(new Date(event.start))
      const end = Math.max(endMinuteWithinDay(event), start + MIN_LAYOUT_MINUTES)
      let column = columnEnds.findIndex((columnEnd) => columnEnd <= start)
      if (column === -1) column = columnEnds.length
      columnEnds[column] = end
      return { event, start, end, column }
    })
}

/** Runs of events that overlap directly or through a chain; each run shares a column count. */
function overlapGroups(laidOut: LaidOut[]): LaidOut[][] {
  const groups: LaidOut[][] = []
  let groupEnd = -Infinity
  for (const item of laidOut) {
    if (item.start >= groupEnd) groups.push([])
    groups[groups.length - 1]!.push(item)
    groupEnd = Math.max(groupEnd, item.end)
  }
  return groups
}

/** Blocks of one day's timed events, in pixels and percent of the day column. */
export function layoutDay(events: CalendarEvent[]): PlacedEvent[] {
  return overlapGroups(assignColumns(events)).flatMap((group) => {
    const columns = Math.max(...group.map((item) => item.column)) + 1
    return group.map(({ event, start, end, column }) => ({
      event,
      column,
      columns,
      top: Math.floor(start * PX_PER_MINUTE),
      height: Math.max(Math.floor((end - start) * PX_PER_MINUTE), MIN_BLOCK_PX),
      left: column * (100 / columns) + 0.5,
      width: 100 / columns,
    }))
  })
}

/** The pointer's minute of the day from its offset in the scrolled grid. */
export function pointerMinute(offsetY: number): number {
  return clamp(offsetY / PX_PER_MINUTE, 0, DAY_MINUTES - 1)
}

/** Duration a drag keeps: at least one snap step. */
export function dragDuration(event: Pick<CalendarEvent, 'start' | 'end'>): number {
  return Math.max(differenceInMinutes(new Date(event.end), new Date(event.start)), SNAP_MINUTES)
}

/**
 * Latest start of a moved event: one that fits in a day stops at 24:00; a longer one can
 * start at any slot of the day and runs on past midnight as it did before.
 */
function latestStart(duration: number): number {
  return duration <= DAY_MINUTES ? DAY_MINUTES - duration : DAY_MINUTES - SNAP_MINUTES
}

/** The moved event's start minute for a pointer minute and the grab offset. */
export function movedStart(pointer: number, grabOffset: number, duration: number): number {
  return clamp(snap(pointer - grabOffset), 0, latestStart(duration))
}

/** The resized event's end minute: at least one step after the start, at most midnight. */
export function resizedEnd(pointer: number, startMinute: number): number {
  return clamp(snap(pointer), startMinute + SNAP_MINUTES, DAY_MINUTES)
}

/** A date at a minute of its day (1440 is the next midnight), seconds cleared. */
export function atMinute(day: Date, minute: number): Date {
  const date = new Date(day.getFullYear(), day.getMonth(), day.getDate())
  date.setMinutes(minute)
  return date
}

/** The time a grid click asks for: the clicked minute to the nearest 15. */
export function clickedMinute(offsetY: number): number {
  return clamp(snap(offsetY / PX_PER_MINUTE), 0, DAY_MINUTES - SNAP_MINUTES)
}

/** Sunday-to-Saturday weeks covering the month, each a list of seven days. */
export function monthWeeks(month: Date): Date[][] {
  const weeks = eachWeekOfInterval({ start: startOfMonth(month), end: endOfMonth(month) })
  return weeks.map((sunday) => eachDayOfInterval({ start: sunday, end: addDays(sunday, 6) }))
}

/** `currentDate` moved one step of the view back or forward. */
export function stepDate(date: Date, view: CalendarViewName, direction: 1 | -1): Date {
  if (view === 'month') return addMonths(date, direction)
  if (view === 'day') return addDays(date, direction)
  return addWeeks(date, direction)
}

export function periodTitle(view: CalendarViewName, date: Date): string {
  if (view === 'agenda') return 'Upcoming'
  if (view === 'month') return format(date, 'MMMM yyyy')
  if (view === 'day') return format(date, 'EEEE, MMMM d, yyyy')
  const sunday = startOfWeek(date)
  const saturday = endOfWeek(date)
  return isSameMonth(sunday, saturday)
    ? format(sunday, 'MMMM yyyy')
    : `${format(sunday, 'MMM')} – ${format(saturday, 'MMM yyyy')}`
}

/** 12-hour hour labels of the grid; midnight has none. */
export function hourLabel(hour: number): string {
  if (hour === 0) return ''
  if (hour === 12) return '12 PM'
  return hour < 12 ? `${hour} AM` : `${hour - 12} PM`
}

/**
 * Events of one day: all-day events first, then by start. An all-day event is stored at UTC
 * midnight, which east of UTC is later than a morning event, so its instant cannot order it.
 */
export function eventsOn(events: readonly CalendarEvent[], day: Date): CalendarEvent[] {
  return events
    .filter((event) => isSameDay(eventDay(event), day))
    .sort(
      (a, b) => Number(b.allDay) - Number(a.allDay) || Date.parse(a.start) - Date.parse(b.start),
    )
}

/** Start time as 9am or 9:30am. */
export function shortTime(date: Date): string {
  return format(date, date.getMinutes() === 0 ? 'haaa' : 'h:mmaaa')
}
