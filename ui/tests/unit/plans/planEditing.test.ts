import { beforeEach, describe, expect, it } from 'vitest'
import type { Plan } from '@/services/plans.service'
import { behindText } from '@/utils/planCalendar'
import {
  changedDetails,
  daysWithoutPassages,
  detailsFormOf,
  editedDaysOf,
  scheduleChanged,
  scheduleOf,
} from '@/utils/planEdit'
import { passageFromQuery } from '@/utils/planPassageLink'
import { PLAN_PRESENTATION_KEY, planLookOf, savePlanLook } from '@/utils/planPresentation'

const plan: Plan = {
  id: 'plan-1',
  title: 'Acts',
  description: null,
  status: 'Active',
  isPublic: true,
  createdBy: 'owner',
  createdAt: '2026-01-01T00:00:00Z',
  days: [
    { dayNumber: 1, title: 'Pentecost', verseRefs: ['ACT.2.1'] },
    { dayNumber: 2, title: 'Stephen', verseRefs: ['ACT.7.1'] },
  ],
  participants: [],
  startDate: null,
}

describe('the look a plan wears', () => {
  beforeEach(() => {
    localStorage.clear()
    savePlanLook('plan-1', { emoji: '🔥', colorId: 'rose' })
  })

  it.each([
    ['the owner’s stored look', '🌿', 'emerald', { emoji: '🌿', colorId: 'emerald' }],
    ['this machine’s look when the plan stores none', null, null, { emoji: '🔥', colorId: 'rose' }],
    [
      'this machine’s look for values this version does not know',
      '🦄',
      'teal',
      { emoji: '🔥', colorId: 'rose' },
    ],
    ['each field on its own', '🌿', null, { emoji: '🌿', colorId: 'rose' }],
  ])('%s', (_case, icon, color, expected) => {
    expect(planLookOf({ id: 'plan-1', icon, color })).toEqual(expected)
  })

  it('falls back to the default look with nothing stored anywhere', () => {
    localStorage.removeItem(PLAN_PRESENTATION_KEY)
    expect(planLookOf({ id: 'plan-1', icon: null, color: null })).toEqual({
      emoji: '📖',
      colorId: 'brand',
    })
  })
})

describe("the owner's edit of the details", () => {
  it.each([
    ['nothing changed', {}, {}],
    ['a trimmed title', { title: '  Acts of the Apostles ' }, { title: 'Acts of the Apostles' }],
    ['a blank description stays none', { description: '   ' }, {}],
    ['a description', { description: 'Church history' }, { description: 'Church history' }],
    ['a start date', { startDate: '2027-03-28' }, { startDate: '2027-03-28' }],
    ['made private', { isPublic: false }, { isPublic: false }],
  ])('%s', (_case, form, expected) => {
    expect(changedDetails(plan, { ...detailsFormOf(plan), ...form })).toEqual(expected)
  })

  it('clears a start date with an empty field', () => {
    const dated = { ...plan, startDate: '2027-03-28' }
    expect(changedDetails(dated, { ...detailsFormOf(dated), startDate: '' })).toEqual({
      startDate: null,
    })
  })
})

describe("the owner's edit of the schedule", () => {
  const edited = editedDaysOf(plan.days)

  it('sends nothing when the days are as they were', () => {
    expect(scheduleChanged(plan.days, edited)).toBe(false)
  })

  it.each([
    ['reordered', [edited[1]!, edited[0]!]],
    ['a day removed', [edited[0]!]],
    ['a title changed', [{ ...edited[0]!, title: 'The Spirit' }, edited[1]!]],
    ['a passage added', [{ ...edited[0]!, verseRefs: ['ACT.2.1', 'JOL.2.1'] }, edited[1]!]],
  ])('sees the schedule %s', (_case, days) => {
    expect(scheduleChanged(plan.days, days)).toBe(true)
  })

  it('names kept days by their number and new days by none, in the new order', () => {
    const days = [edited[1]!, { key: 'new-1', title: ' Paul ', verseRefs: ['ACT.9.1'] }]
    expect(scheduleOf(days)).toEqual([
      { dayNumber: 2, title: 'Stephen', verseRefs: ['ACT.7.1'] },
      { title: 'Paul', verseRefs: ['ACT.9.1'] },
    ])
  })

  it('finds the days that still need a passage', () => {
    const days = [edited[0]!, { key: 'new-1', title: '', verseRefs: [] }]
    expect(daysWithoutPassages(days)).toEqual([2])
  })
})

describe('a passage link into the Bible reader', () => {
  it.each([
    [
      'a book and chapter with the plan',
      { book: 'JHN', chapter: '3', plan: 'p' },
      { book: 'JHN', chapter: 3, planId: 'p' },
    ],
    [
      'without a plan',
      { book: 'PSA', chapter: '150' },
      { book: 'PSA', chapter: 150, planId: null },
    ],
    ['a chapter past the book’s end', { book: 'JHN', chapter: '22' }, null],
    ['an unknown book', { book: 'XYZ', chapter: '1' }, null],
    ['no chapter', { book: 'JHN' }, null],
    ['nothing', {}, null],
  ])('%s', (_case, query, expected) => {
    expect(passageFromQuery(query)).toEqual(expected)
  })
})

describe('how far behind a reader is', () => {
  it.each([
    [0, null],
    [1, 'You are 1 day behind'],
    [4, 'You are 4 days behind'],
  ])('%i days', (behindBy, expected) => {
    expect(behindText(behindBy)).toBe(expected)
  })
})
