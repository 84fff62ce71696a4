import { onScopeDispose, ref, type Ref } from 'vue'
import type { CalendarEvent } from '@/utils/calendarEvents'
import {
  dragDuration,
  HOUR_COLUMN_PX,
  minuteOfDay,
  movedStart,
  pointerMinute,
  PX_PER_MINUTE,
  resizedEnd,
  endMinuteWithinDay,
} from '@/utils/calendarGrid'

export interface DragGhost {
  event: CalendarEvent
  mode: 'move' | 'resize'
  dayIndex: number
  start: number
  end: number
}

export interface DragResult {
  event: CalendarEvent
  dayIndex: number
  /** Minutes of the day; `end` may be 1440, the next midnight. */
  start: number
  end: number
}

interface DragState {
  ghost: DragGhost
  duration: number
  grabOffset: number
  /** Slot and day under the pointer at the press: staying there is a click, not a move. */
  pressSlot: number
  pressDay: number
  changed: boolean
}

/**
 * Moving and resizing blocks of the day/week grid. `grid` is the 24-hour grid element
 * (its hour column included); results are reported only for real changes, so a plain
 * click never re-saves an event.
 */
export function useCalendarDrag(
  grid: Ref<HTMLElement | null>,
  dayCount: () => number,
  handlers: { commit: (result: DragResult) => void; click: (event: CalendarEvent) => void },
) {
  const ghost = ref<DragGhost | null>(null)
  let state: DragState | null = null
  let justDragged = false

  function pointerAt(pointer: PointerEvent): { dayIndex: number | null; minute: number } {
    const rect = grid.value?.getBoundingClientRect()
    if (!rect) return { dayIndex: null, minute: 0 }
    const columnWidth = (rect.width - HOUR_COLUMN_PX) / dayCount()
    const column = Math.floor((pointer.clientX - rect.left - HOUR_COLUMN_PX) / columnWidth)
    const inColumns = column >= 0 && column < dayCount()
    return {
      dayIndex: inColumns ? column : null,
      minute: pointerMinute(pointer.clientY - rect.top),
    }
  }

  function slotOf(minute: number, grabOffset: number): number {
    return Math.round((minute - grabOffset) / 15)
  }

  function onMove(pointer: PointerEvent): void {
    if (!state) return
    const { dayIndex, minute } = pointerAt(pointer)
    if (dayIndex === null) return
    const ghostNow = state.ghost
    if (ghostNow.mode === 'resize') {
      const end = resizedEnd(minute, ghostNow.start)
      if (slotOf(minute, 0) === state.pressSlot && !state.changed) return
      state.changed ||= end !== ghostNow.end
      state.ghost = { ...ghostNow, end }
    } else {
      const stays =
        slotOf(minute, state.grabOffset) === state.pressSlot && dayIndex === state.pressDay
      if (stays && !state.changed) return
      const start = movedStart(minute, state.grabOffset, state.duration)
      state.changed = true
      state.ghost = { ...ghostNow, dayIndex, start, end: start + state.duration }
    }
    ghost.value = state.ghost
  }

  function stop(): void {
    window.removeEventListener('pointermove', onMove)
    window.removeEventListener('pointerup', onUp)
    window.removeEventListener('pointercancel', cancel)
  }

  function cancel(): void {
    stop()
    state = null
    ghost.value = null
  }

  function onUp(): void {
    const finished = state
    cancel()
    if (!finished) return
    justDragged = true
    setTimeout(() => (justDragged = false))
    if (!finished.changed) return handlers.click(finished.ghost.event)
    const { event, dayIndex, start, end } = finished.ghost
    handlers.commit({ event, dayIndex, start, end })
  }

  function begin(
    pointer: PointerEvent,
    event: CalendarEvent,
    dayIndex: number,
    mode: 'move' | 'resize',
  ): void {
    if (pointer.button !== 0) return
    const start = minuteOfDay(new Date(event.start))
    const duration = dragDuration(event)
    const block = (pointer.currentTarget as HTMLElement).closest('[data-event-block]')
    const blockTop = block?.getBoundingClientRect().top ?? pointer.clientY
    const grabOffset = (pointer.clientY - blockTop) / PX_PER_MINUTE
    const { minute } = pointerAt(pointer)
    state = {
      ghost: {
        event,
        mode,
        dayIndex,
        start,
        end: mode === 'resize' ? endMinuteWithinDay(event) : start + duration,
      },
      duration,
      grabOffset: mode === 'move' ? grabOffset : 0,
      pressSlot: slotOf(minute, mode === 'move' ? grabOffset : 0),
      pressDay: dayIndex,
      changed: false,
    }
    window.addEventListener('pointermove', onMove)
    window.addEventListener('pointerup', onUp)
    window.addEventListener('pointercancel', cancel)
  }

  onScopeDispose(cancel)

  return {
    ghost,
    startMove: (pointer: PointerEvent, event: CalendarEvent, dayIndex: number) =>
      begin(pointer, event, dayIndex, 'move'),
    startResize: (pointer: PointerEvent, event: CalendarEvent, dayIndex: number) =>
      begin(pointer, event, dayIndex, 'resize'),
    /** True right after a drag ends, so the click it causes creates nothing. */
    swallowsClick: () => justDragged,
  }
}
