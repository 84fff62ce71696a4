import { afterAll, afterEach, describe, expect, it } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import KCalendarWeekView from '@/components/calendar/KCalendarWeekView.vue'
import type { CalendarEvent } from '@/utils/calendarEvents'

const originalZone = process.env.TZ
process.env.TZ = 'Europe/Berlin'
afterAll(() => {
  process.env.TZ = originalZone
})

// jsdom lays nothing out: the grid is given a 56 px hour column and seven 100 px days,
// its top at 0, and each block its drawn top.
const DAY_WIDTH = 100
const HOUR_COLUMN = 56
const days = Array.from({ length: 7 }, (_, index) => new Date(2026, 11, 13 + index))

const local = (day: number, hour: number, minute = 0) =>
  new Date(2026, 11, day, hour, minute).toISOString()

const event = (id: string, start: string, end: string): CalendarEvent => ({
  id,
  title: id,
  category: 'service',
  start,
  end,
  allDay: false,
})

const rect = (top: number, height: number, width: number) =>
  ({ top, left: 0, width, height, right: width, bottom: top + height, x: 0, y: top }) as DOMRect

let wrapper: VueWrapper | null = null
afterEach(() => wrapper?.unmount())

function mountWeek(events: CalendarEvent[]) {
  wrapper = mount(KCalendarWeekView, { props: { days, events }, attachTo: document.body })
  const grid = wrapper.find('.week__grid').element as HTMLElement
  grid.getBoundingClientRect = () => rect(0, 1536, HOUR_COLUMN + 7 * DAY_WIDTH)
  for (const block of wrapper.findAll('[data-event-block]')) {
    const element = block.element as HTMLElement
    element.getBoundingClientRect = () => rect(parseFloat(element.style.top), 60, DAY_WIDTH)
  }
  return wrapper
}

const pointAt = (dayIndex: number, minute: number) => ({
  clientX: HOUR_COLUMN + dayIndex * DAY_WIDTH + DAY_WIDTH / 2,
  clientY: (minute * 64) / 60,
  button: 0,
  bubbles: true,
})

async function drag(
  target: Element,
  from: { dayIndex: number; minute: number },
  to: { dayIndex: number; minute: number } | null,
) {
  target.dispatchEvent(new MouseEvent('pointerdown', pointAt(from.dayIndex, from.minute)))
  if (to) window.dispatchEvent(new MouseEvent('pointermove', pointAt(to.dayIndex, to.minute)))
  window.dispatchEvent(new MouseEvent('pointerup', pointAt(0, 0)))
  await wrapper!.vm.$nextTick()
}

describe('dragging in the week grid', () => {
  const overnight = event('overnight', local(14, 22), local(15, 2))
  const morning = event('morning', local(14, 9), local(14, 10))

  it('opens a plainly clicked overnight event for editing without saving or moving it', async () => {
    const week = mountWeek([overnight])
    const block = week.find('[data-event-block]')
    expect(block.attributes('style')).toContain('height: 128px')
    // A press and a small jitter within the same 15-minute slot are still a click.
    await drag(block.element, { dayIndex: 1, minute: 1322 }, { dayIndex: 1, minute: 1325 })
    expect(week.emitted('change')).toBeUndefined()
    expect(week.emitted('edit')).toEqual([[overnight]])
  })

  it('moves a block to the day and snapped time under the pointer, keeping its duration', async () => {
    const week = mountWeek([morning])
    // Pressed 10 minutes below the block's top, released at 14:10 on Wednesday.
    await drag(
      week.find('[data-event-block]').element,
      { dayIndex: 1, minute: 550 },
      { dayIndex: 3, minute: 850 },
    )
    expect(week.emitted('edit')).toBeUndefined()
    expect(week.emitted('change')).toEqual([
      [morning, new Date(2026, 11, 16, 14), new Date(2026, 11, 16, 15)],
    ])
  })

  it('resizes from the handle to the snapped pointer minute', async () => {
    const week = mountWeek([morning])
    await drag(
      week.find('.week__resize').element,
      { dayIndex: 1, minute: 598 },
      { dayIndex: 1, minute: 667 },
    )
    expect(week.emitted('change')).toEqual([
      [morning, new Date(2026, 11, 14, 9), new Date(2026, 11, 14, 11)],
    ])
  })

  it('creates at the clicked time rounded to 15 minutes, but not for the click ending a drag', async () => {
    const week = mountWeek([morning])
    const column = week.findAll('[data-testid="calendar-day-column"]')[2]!
    await column.trigger('click', pointAt(2, 14 * 60 + 8))
    expect(week.emitted('create')).toEqual([[new Date(2026, 11, 15, 14, 15)]])

    await drag(
      week.find('[data-event-block]').element,
      { dayIndex: 1, minute: 550 },
      { dayIndex: 2, minute: 700 },
    )
    await column.trigger('click', pointAt(2, 700))
    expect(week.emitted('create')).toHaveLength(1)
  })
})

describe('opening a block from the keyboard', () => {
  const morning = event('morning', local(14, 9), local(14, 10))

  it.each<[string, Date[], string]>([
    ['week', days, 'Enter'],
    ['week', days, ' '],
    ['day', [new Date(2026, 11, 14)], 'Enter'],
    ['day', [new Date(2026, 11, 14)], ' '],
  ])('the %s view opens the focused block on %j', async (_view, shown, key) => {
    wrapper = mount(KCalendarWeekView, {
      props: { days: shown, events: [morning] },
      attachTo: document.body,
    })
    const block = wrapper.get('[data-event-block]')
    ;(block.element as HTMLElement).focus()
    await block.trigger('keydown', { key })
    expect(wrapper.emitted('edit')).toEqual([[morning]])
    expect(wrapper.emitted('change')).toBeUndefined()
  })
})
