import { beforeEach, describe, expect, it } from 'vitest'
import {
  PLAN_PRESENTATION_KEY,
  getPlanLook,
  planColour,
  planStatusTone,
  savePlanLook,
} from '@/utils/planPresentation'
import {
  countOf,
  dayState,
  estimatedFinish,
  isPlanComplete,
  percentDone,
  verseRefLabel,
} from '@/utils/planProgress'
import { FAR_APART_TIME_ZONES, useTimeZone } from '../support/timeZone'

describe('progress', () => {
  it.each([
    // currentDay, days, percent, complete
    [0, 0, 0, false],
    [0, 30, 0, false],
    [3, 30, 10, false],
    [1, 3, 33, false],
    [2, 3, 66, false],
    [199, 200, 99, false],
    [200, 200, 100, true],
    [31, 30, 100, true],
  ])('day %i of %i is %i %% (complete: %s)', (currentDay, days, percent, complete) => {
    expect(percentDone(currentDay, days)).toBe(percent)
    expect(isPlanComplete(currentDay, days)).toBe(complete)
  })

  it.each([
    [1, 0, 'current'],
    [2, 0, 'upcoming'],
    [3, 3, 'done'],
    [4, 3, 'current'],
    [5, 3, 'upcoming'],
  ] as const)('day %i with %i done is %s', (dayNumber, currentDay, state) => {
    expect(dayState(dayNumber, currentDay)).toBe(state)
  })

  it.each([
    ['JHN.3.1', 'John 3'],
    ['1SA.17.1', '1 Samuel 17'],
    ['PSA', 'Psalms'],
    ['XYZ.1.1', 'XYZ.1.1'],
    ['jhn.3.1', 'jhn.3.1'],
  ])('shows %s as %s', (ref, label) => {
    expect(verseRefLabel(ref)).toBe(label)
  })

  it.each([
    [0, 'day', '0 days'],
    [1, 'day', '1 day'],
    [2, 'participant', '2 participants'],
  ])('counts %i %s as %s', (count, word, text) => {
    expect(countOf(count, word)).toBe(text)
  })
})

describe.each(FAR_APART_TIME_ZONES)('estimated finish in $zone', ({ zone, offsetMinutes }) => {
  useTimeZone(zone)

  it('runs in that zone', () => {
    expect(new Date(2026, 5, 1).getTimezoneOffset()).toBe(offsetMinutes)
  })

  it.each([
    // local date and time now, currentDay, days, finish
    [[2026, 11, 14, 0, 5], 0, 1, '15 Dec 2026'],
    [[2026, 11, 14, 23, 55], 3, 30, '10 Jan 2027'],
    [[2026, 11, 31, 12, 0], 0, 1, '1 Jan 2027'],
    [[2027, 1, 28, 23, 59], 9, 10, '1 Mar 2027'],
    [[2026, 11, 14, 9, 0], 30, 30, null],
  ] as const)('from %j with %i of %i done: %s', (local, currentDay, days, finish) => {
    const [year, month, day, hour, minute] = local
    const now = new Date(year, month, day, hour, minute)
    expect(estimatedFinish(currentDay, days, now)).toBe(finish)
  })
})

describe('plan looks', () => {
  beforeEach(() => localStorage.clear())

  const store = (value: unknown) =>
    localStorage.setItem(
      PLAN_PRESENTATION_KEY,
      typeof value === 'string' ? value : JSON.stringify(value),
    )

  it.each([
    [
      'an unknown emoji keeps a valid colour',
      { p1: { emoji: '🍕', colorId: 'rose' } },
      'p1',
      { emoji: '📖', colorId: 'rose' },
    ],
    [
      'an unknown colour keeps a valid emoji',
      { p1: { emoji: '🔥', colorId: 'teal' } },
      'p1',
      { emoji: '🔥', colorId: 'brand' },
    ],
    [
      'keys are trimmed',
      { '  p1  ': { emoji: '🌊', colorId: 'slate' } },
      'p1',
      { emoji: '🌊', colorId: 'slate' },
    ],
    [
      'a value that is no object is dropped',
      { p1: 'rose' },
      'p1',
      { emoji: '📖', colorId: 'brand' },
    ],
    [
      'an array reads as empty',
      [{ emoji: '🔥', colorId: 'rose' }],
      '0',
      { emoji: '📖', colorId: 'brand' },
    ],
    ['unparsable text reads as empty', '{"p1": ', 'p1', { emoji: '📖', colorId: 'brand' }],
    [
      'an unknown plan gets the default',
      { p1: { emoji: '🔥', colorId: 'rose' } },
      'p2',
      { emoji: '📖', colorId: 'brand' },
    ],
  ])('%s', (_case, stored, planId, look) => {
    store(stored)
    expect(getPlanLook(planId)).toEqual(look)
  })

  it('drops a key of blanks when the map is written again', () => {
    store({ '   ': { emoji: '🔥', colorId: 'rose' } })
    savePlanLook('p1', { emoji: '🕯️', colorId: 'violet' })
    expect(JSON.parse(localStorage.getItem(PLAN_PRESENTATION_KEY) ?? '')).toEqual({
      p1: { emoji: '🕯️', colorId: 'violet' },
    })
  })

  it.each([
    ['an id of blanks stores nothing', '   ', { emoji: '🔥', colorId: 'rose' }, null],
    [
      'a look that is no object stores the default',
      'p1',
      'fire',
      { p1: { emoji: '📖', colorId: 'brand' } },
    ],
    [
      'an unknown colour stores the fallback',
      ' p1 ',
      { emoji: '🔥', colorId: 'x' },
      { p1: { emoji: '🔥', colorId: 'brand' } },
    ],
  ])('%s', (_case, planId, look, stored) => {
    savePlanLook(planId, look)
    const text = localStorage.getItem(PLAN_PRESENTATION_KEY)
    expect(text === null ? null : JSON.parse(text)).toEqual(stored)
  })

  it('hands out copies of the default, never the shared record', () => {
    const look = getPlanLook('p1')
    look.emoji = '🔥'
    expect(getPlanLook('p1').emoji).toBe('📖')
  })

  it.each([
    ['rose', '#e11d48'],
    ['brand', '#3b6bff'],
    ['teal', '#3b6bff'],
  ])('colour %s is %s', (id, hex) => {
    expect(planColour(id).hex).toBe(hex)
  })

  it.each([
    ['Active', 'success'],
    ['Draft', 'neutral'],
    ['Archived', 'warning'],
    ['Completed', 'brand'],
    ['Paused', 'neutral'],
  ])('status %s has tone %s', (status, tone) => {
    expect(planStatusTone(status)).toBe(tone)
  })
})
