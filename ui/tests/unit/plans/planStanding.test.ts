import { describe, expect, it } from 'vitest'
import { ref } from 'vue'
import { usePlanStanding } from '@/composables/usePlanStanding'
import type { Plan, PlanParticipant } from '@/services/plans.service'

const OWNER = 'AAAA-owner'
const READER = 'bbbb-reader'

const day = (dayNumber: number) => ({ dayNumber, title: `Day ${dayNumber}`, verseRefs: [] })
const reader = (currentDay: number, userId = READER): PlanParticipant => ({
  userId,
  displayName: 'Lydia',
  currentDay,
  joinedAt: '2026-01-01T00:00:00Z',
})

function plan(changes: Partial<Plan> = {}): Plan {
  return {
    id: 'plan-1',
    title: 'Acts',
    description: null,
    status: 'Active',
    isPublic: true,
    createdBy: OWNER,
    createdAt: '2026-01-01T00:00:00Z',
    days: [day(1), day(2), day(3)],
    participants: [],
    ...changes,
  }
}

// Noon, so the local calendar date is 2027-03-28 in every time zone the tests run in.
const TODAY = new Date(2027, 2, 28, 12)
const dated = (startDate: string, currentDay: number): Partial<Plan> => ({
  startDate,
  days: [1, 2, 3, 4, 5].map((dayNumber) => ({
    ...day(dayNumber),
    date: `2027-03-${String(25 + dayNumber).padStart(2, '0')}`,
  })),
  participants: [reader(currentDay)],
})

function standing(open: Plan | null, userId: string | undefined) {
  const values = usePlanStanding(ref(open), ref(userId), ref(TODAY))
  return {
    isOwner: values.isOwner.value,
    isParticipant: values.isParticipant.value,
    takesPart: values.takesPart.value,
    behindBy: values.behindBy.value,
    canLeave: values.canLeave.value,
    percent: values.percent.value,
    complete: values.complete.value,
    todaysDay: values.todaysDay.value?.dayNumber ?? null,
    canJoin: values.canJoin.value,
    canInvite: values.canInvite.value,
  }
}

describe("the user's standing in a plan", () => {
  it.each<[string, Plan | null, string | undefined, Partial<ReturnType<typeof standing>>]>([
    ['no plan loaded', null, READER, { isOwner: false, canJoin: false, todaysDay: null }],
    [
      'the owner, in other letter case, of an active public plan',
      plan(),
      OWNER.toLowerCase(),
      {
        isOwner: true,
        isParticipant: false,
        takesPart: true,
        canJoin: false,
        canLeave: false,
        canInvite: true,
        percent: 0,
        todaysDay: 1,
      },
    ],
    [
      'the owner with progress of their own, never having joined',
      plan({ isPublic: false, myCurrentDay: 2 }),
      OWNER,
      { takesPart: true, percent: 66, todaysDay: 3, canJoin: false },
    ],
    ['the owner of a private plan', plan({ isPublic: false }), OWNER, { canInvite: false }],
    [
      'the owner of a draft',
      plan({ status: 'Draft' }),
      OWNER,
      { canJoin: false, canInvite: false },
    ],
    [
      'a stranger',
      plan(),
      READER,
      { isParticipant: false, canJoin: true, todaysDay: null, percent: 0 },
    ],
    [
      'a reader one day in, in other letter case',
      plan({ participants: [reader(1, READER.toUpperCase())] }),
      READER,
      {
        isParticipant: true,
        canJoin: false,
        canLeave: true,
        percent: 33,
        todaysDay: 2,
        complete: false,
      },
    ],
    [
      "a reader of a dated plan on today's day",
      plan(dated('2027-03-26', 2)),
      READER,
      { todaysDay: 3, behindBy: 0 },
    ],
    [
      'a reader two days behind in a dated plan',
      plan(dated('2027-03-26', 0)),
      READER,
      { todaysDay: 3, behindBy: 2 },
    ],
    [
      'a reader ahead of a dated plan',
      plan(dated('2027-03-26', 4)),
      READER,
      { todaysDay: 3, behindBy: 0 },
    ],
    [
      'a reader of a dated plan that starts tomorrow',
      plan({ ...dated('2027-03-29', 0), days: [{ ...day(1), date: '2027-03-29' }] }),
      READER,
      { todaysDay: null, behindBy: 0 },
    ],
    [
      'a reader done with every day',
      plan({ participants: [reader(3)] }),
      READER,
      { percent: 100, complete: true, todaysDay: null },
    ],
    [
      'a reader of an archived plan',
      plan({ status: 'Archived', participants: [reader(1)] }),
      READER,
      { canJoin: false, canInvite: false, todaysDay: 2 },
    ],
  ])('%s', (_case, open, userId, expected) => {
    expect(standing(open, userId)).toMatchObject(expected)
  })

  it('follows the plan as it changes', () => {
    const open = ref<Plan | null>(plan({ participants: [reader(1)] }))
    const { percent, todaysDay } = usePlanStanding(open, ref(READER), ref(TODAY))
    open.value = plan({ participants: [reader(2)] })
    expect(percent.value).toBe(66)
    expect(todaysDay.value?.dayNumber).toBe(3)
  })
})
