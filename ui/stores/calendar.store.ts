import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import {
  addDays,
  eachDayOfInterval,
  endOfMonth,
  endOfWeek,
  startOfMonth,
  startOfWeek,
} from 'date-fns'
import { readStorage, writeStorage, writeStorageJson } from '@/storage'
import {
  readStoredEvents,
  type CalendarEvent,
  type CalendarEventDraft,
} from '@/utils/calendarEvents'
import { stepDate, type CalendarViewName } from '@/utils/calendarGrid'

export const CALENDAR_EVENTS_KEY = 'kovalin:calendar:events:v2'
/** What could not be read is kept here, so a later save cannot destroy it. */
export const CALENDAR_BACKUP_KEY = 'kovalin:calendar:events:v2:backup'
export const CALENDAR_SAVE_FAILED = 'Failed to save calendar events.'

function loadEvents(): CalendarEvent[] {
  const text = readStorage(CALENDAR_EVENTS_KEY)
  const { events, droppedSome } = readStoredEvents(text)
  if (droppedSome && text !== null) writeStorage(CALENDAR_BACKUP_KEY, text)
  return events
}

export const useCalendarStore = defineStore('calendar', () => {
  const events = ref<CalendarEvent[]>(loadEvents())
  const view = ref<CalendarViewName>('week')
  const currentDate = ref(new Date())
  /** Set when local storage refused the last write; the change stays for this run. */
  const error = ref<string | null>(null)

  const weekStart = computed(() => startOfWeek(currentDate.value))
  const weekEnd = computed(() => endOfWeek(currentDate.value))
  const monthStart = computed(() => startOfMonth(currentDate.value))
  const monthEnd = computed(() => endOfMonth(currentDate.value))
  const weekDays = computed(() =>
    eachDayOfInterval({ start: weekStart.value, end: addDays(weekStart.value, 6) }),
  )

  /** Writes the whole list; false (and `error` set) when storage refused it. */
  function save(): boolean {
    const saved = writeStorageJson(CALENDAR_EVENTS_KEY, events.value)
    error.value = saved ? null : CALENDAR_SAVE_FAILED
    return saved
  }

  function addEvent(draft: CalendarEventDraft): CalendarEvent {
    const event: CalendarEvent = { ...draft, id: crypto.randomUUID() }
    events.value = [...events.value, event]
    save()
    return event
  }

  function updateEvent(id: string, changes: Partial<CalendarEventDraft>): void {
    if (!events.value.some((event) => event.id === id)) return
    events.value = events.value.map((event) => (event.id === id ? { ...event, ...changes } : event))
    save()
  }

  function deleteEvent(id: string): void {
    events.value = events.value.filter((event) => event.id !== id)
    save()
  }

  function navigate(direction: 'prev' | 'next'): void {
    currentDate.value = stepDate(currentDate.value, view.value, direction === 'next' ? 1 : -1)
  }

  function goToToday(): void {
    currentDate.value = new Date()
  }

  function goToDate(date: Date): void {
    currentDate.value = new Date(date)
  }

  return {
    events,
    view,
    currentDate,
    error,
    weekStart,
    weekEnd,
    monthStart,
    monthEnd,
    weekDays,
    addEvent,
    updateEvent,
    deleteEvent,
    navigate,
    goToToday,
    goToDate,
  }
})
