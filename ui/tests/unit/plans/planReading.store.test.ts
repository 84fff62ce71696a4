import { describe, expect, it } from 'vitest'
import { addDays, format } from 'date-fns'
import { useStoresAgainstService } from '../../support/storesAgainstService'

// The plans store against the real account service: owners reading along, undo, the owner's
// schedule edits with progress kept, and today's reading of dated plans.

const backend = useStoresAgainstService('plan-reading')

const calendarDay = (offset: number) => format(addDays(new Date(), offset), 'yyyy-MM-dd')
const day = (dayNumber: number, book: string) => ({
  dayNumber,
  title: `Day ${dayNumber}`,
  verseRefs: [`${book}.1.1`],
})

/** A fresh owner's store with a published three-day plan (Genesis, Exodus, Leviticus). */
async function ownerWithPlan(startDate: string | null = null) {
  const plans = await backend.signedInStore(async () =>
    (await import('@/stores/plans.store')).usePlansStore(),
  )
  const created = await plans.create({
    title: 'The Law',
    description: null,
    isPublic: true,
    startDate,
  })
  await plans.addDay(created.id, day(1, 'GEN'))
  await plans.addDay(created.id, day(2, 'EXO'))
  await plans.addDay(created.id, day(3, 'LEV'))
  await plans.publish(created.id)
  await plans.fetchPlan(created.id)
  return { plans, id: created.id }
}

describe('reading a plan one owns', () => {
  it('records and undoes the owner’s own days without joining', async () => {
    const { plans, id } = await ownerWithPlan()
    await plans.recordProgress(id, 1)
    await plans.recordProgress(id, 2)
    expect(plans.activePlan?.myCurrentDay).toBe(2)
    expect(plans.activePlan?.participants).toEqual([])

    await plans.undoProgress(id)
    expect(plans.activePlan?.myCurrentDay).toBe(1)
    await plans.undoProgress(id)
    await expect(plans.undoProgress(id)).rejects.toThrow('There is no completed day to undo.')
    expect(plans.activePlan?.myCurrentDay).toBe(0)
  })
})

describe("the owner's schedule edits", () => {
  it.each([
    ['removing a completed day moves progress back by one', [2, 3], 2, 1, ['EXO', 'LEV']],
    ['removing a day not reached keeps progress', [1, 2], 2, 2, ['GEN', 'EXO']],
    ['reordering keeps credit for the days that were read', [3, 1, 2], 1, 1, ['LEV', 'GEN', 'EXO']],
    ['removing every day read leaves none done', [3], 2, 0, ['LEV']],
  ])('%s', async (_case, kept, readBefore, readAfter, books) => {
    const { plans, id } = await ownerWithPlan()
    await plans.recordProgress(id, readBefore)
    const before = plans.activePlan!.days
    await plans.saveDays(
      id,
      kept.map((dayNumber) => ({
        dayNumber,
        title: '',
        verseRefs: before[dayNumber - 1]!.verseRefs,
      })),
    )
    expect(plans.activePlan?.myCurrentDay).toBe(readAfter)
    expect(plans.activePlan?.days.map((entry) => entry.verseRefs[0]!.split('.')[0])).toEqual(books)
    expect(plans.activePlan?.days.map((entry) => entry.dayNumber)).toEqual(
      books.map((_, index) => index + 1),
    )
  })

  it('changes the details and the look, and a new day joins the end', async () => {
    const { plans, id } = await ownerWithPlan()
    await plans.update(id, { title: 'The books of Moses', startDate: '2027-03-28', color: 'rose' })
    await plans.saveDays(id, [
      ...plans.activePlan!.days.map(({ dayNumber, title, verseRefs }) => ({
        dayNumber,
        title,
        verseRefs,
      })),
      { title: 'Numbers', verseRefs: ['NUM.1.1'] },
    ])
    const plan = plans.activePlan!
    expect([plan.title, plan.startDate, plan.color, plan.icon]).toEqual([
      'The books of Moses',
      '2027-03-28',
      'rose',
      null,
    ])
    expect(plan.days.map((entry) => [entry.dayNumber, entry.title, entry.date])).toEqual([
      [1, 'Day 1', '2027-03-28'],
      [2, 'Day 2', '2027-03-29'],
      [3, 'Day 3', '2027-03-30'],
      [4, 'Numbers', '2027-03-31'],
    ])
    expect(plans.plans.find((listed) => listed.id === id)?.title).toBe('The books of Moses')
  })
})

describe("today's reading of dated plans", () => {
  it.each([
    ['a plan that starts today', 0, 0, { dayNumber: 1, behindBy: 0, done: false }],
    ['a reader two days behind', -2, 0, { dayNumber: 3, behindBy: 2, done: false }],
    ['a reader who has read today’s day', -1, 2, { dayNumber: 2, behindBy: 0, done: true }],
  ])('%s', async (_case, startOffset, read, expected) => {
    const { plans, id } = await ownerWithPlan(calendarDay(startOffset))
    if (read > 0) await plans.recordProgress(id, read)
    await plans.fetchToday()
    expect(plans.todayError).toBeNull()
    expect(plans.todaysReadings).toEqual([
      expect.objectContaining({ planId: id, date: calendarDay(0), ...expected }),
    ])
  })

  it('lists no plan before its first day, and follows progress once shown', async () => {
    const { plans, id } = await ownerWithPlan(calendarDay(1))
    await plans.fetchToday()
    expect(plans.todaysReadings).toEqual([])

    await plans.update(id, { startDate: calendarDay(0) })
    await plans.fetchToday()
    await plans.recordProgress(id, 1)
    expect(plans.todaysReadings[0]).toMatchObject({ dayNumber: 1, done: true, currentDay: 1 })
  })
})
