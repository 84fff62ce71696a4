import { describe, expect, it, vi } from 'vitest'
import type { HubEvent } from '@/services/collaborationHub'
import type { Plan } from '@/services/plans.service'
import { coalescedRun } from '@/utils/coalescedRun'
import { planAfterHubEvent, RELOAD_PLAN } from '@/utils/planHubEvents'

const member = (userId: string, currentDay: number) => ({
  userId,
  displayName: userId,
  currentDay,
  joinedAt: '2026-12-01T09:00:00Z',
})

const PLAN: Plan = {
  id: 'plan',
  title: 'Acts together',
  description: null,
  status: 'Active',
  isPublic: true,
  createdBy: 'owner',
  createdAt: '2026-12-01T09:00:00Z',
  days: [1, 2, 3].map((dayNumber) => ({ dayNumber, title: `Day ${dayNumber}`, verseRefs: [] })),
  participants: [member('silas', 1), member('lydia', 2)],
}

const event = (type: HubEvent['type'], fields: Record<string, unknown> = {}): HubEvent => ({
  type,
  planId: 'plan',
  displayName: 'Someone',
  ...fields,
})

const progressOf = (plan: Plan | typeof RELOAD_PLAN | null) =>
  plan !== null && plan !== RELOAD_PLAN
    ? plan.participants.map((participant) => [participant.userId, participant.currentDay])
    : plan

describe('a hub event on the open plan', () => {
  it.each([
    ['a member opening the plan', event('UserJoined', { userId: 'silas' }), null],
    ['the owner opening the plan', event('UserJoined', { userId: 'OWNER' }), null],
    ['a member leaving the screen', event('UserLeft', { userId: 'silas' }), null],
    ['a stranger leaving the screen', event('UserLeft', { userId: 'demas' }), null],
    ['a newcomer joining', event('UserJoined', { userId: 'demas' }), RELOAD_PLAN],
    ['a join that names nobody', event('UserJoined'), RELOAD_PLAN],
    [
      "a member's next day",
      event('ProgressUpdated', { userId: 'silas', progress: { dayNumber: 2 } }),
      [
        ['silas', 2],
        ['lydia', 2],
      ],
    ],
    [
      "a member's earlier day",
      event('ProgressUpdated', { userId: 'lydia', progress: { dayNumber: 1 } }),
      null,
    ],
    [
      'progress of someone not listed',
      event('ProgressUpdated', { userId: 'demas', progress: { dayNumber: 1 } }),
      RELOAD_PLAN,
    ],
    [
      'progress without a day',
      event('ProgressUpdated', { userId: 'silas', progress: { dayNumber: '2' } }),
      RELOAD_PLAN,
    ],
    ['an annotation', event('AnnotationReceived', { userId: 'silas' }), null],
    ['an event of another plan', event('UserJoined', { userId: 'demas', planId: 'other' }), null],
  ])('%s', (_case, hubEvent, expected) => {
    expect(progressOf(planAfterHubEvent(PLAN, hubEvent))).toEqual(expected)
  })
})

describe('a coalesced run', () => {
  it('runs once for the first call and once more for every call made meanwhile', async () => {
    const releases: (() => void)[] = []
    const run = coalescedRun(() => new Promise<void>((resolve) => releases.push(resolve)))
    const calls = [run(), run(), run(), run()]
    expect(releases).toHaveLength(1)
    releases[0]?.()
    await calls[0]
    await vi.waitFor(() => expect(releases).toHaveLength(2))
    releases[1]?.()
    await Promise.all(calls)
    expect(releases).toHaveLength(2)
  })

  it('runs the queued call after a run that failed', async () => {
    let runs = 0
    const run = coalescedRun(() => {
      runs += 1
      return runs === 1 ? Promise.reject(new Error('refused')) : Promise.resolve()
    })
    const calls = [run(), run()]
    await expect(calls[0]).rejects.toThrow('refused')
    await calls[1]
    expect(runs).toBe(2)
  })
})
