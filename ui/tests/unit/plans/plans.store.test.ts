import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import type { HubEvent } from '@/services/collaborationHub'
import type { Plan } from '@/services/plans.service'
import { loadApp } from '../support/loadApp'
import {
  startLoopbackServer,
  type LoopbackServer,
  type RouteAnswer,
} from '../support/loopbackServer'

let server: LoopbackServer

function plan(id: string, changes: Partial<Plan> = {}): Plan {
  return {
    id,
    title: `Plan ${id}`,
    description: null,
    status: 'Draft',
    isPublic: true,
    createdBy: 'owner',
    createdAt: '2026-12-01T09:00:00Z',
    days: [],
    participants: [],
    ...changes,
  }
}

const day = (dayNumber: number) => ({
  dayNumber,
  title: `Day ${dayNumber}`,
  verseRefs: ['JHN.1.1'],
})

function deferred<T>() {
  let resolve!: (value: T) => void
  const promise = new Promise<T>((done) => (resolve = done))
  return { promise, resolve }
}

/** A route whose answer waits until the test releases it. */
function heldRoute(method: string, path: string) {
  const answer = deferred<RouteAnswer>()
  const arrived = deferred<void>()
  server.route(method, path, () => {
    arrived.resolve()
    return answer.promise
  })
  return { arrived: arrived.promise, release: answer.resolve }
}

async function loadPlansStore() {
  await loadApp(server.url)
  const { usePlansStore } = await import('@/stores/plans.store')
  return usePlansStore()
}

beforeEach(async () => {
  localStorage.clear()
  server = await startLoopbackServer()
})

afterEach(async () => {
  await server.close()
})

describe('the list and its cache', () => {
  it('serves a non-empty list from memory for five minutes, an empty one never', async () => {
    const plans = await loadPlansStore()
    server.route('GET', '/api/plans', () => ({ status: 200, body: [] }))
    await plans.fetchMyPlans()
    await plans.fetchMyPlans()
    expect(server.requestsTo('GET', '/api/plans')).toHaveLength(2)

    server.route('GET', '/api/plans', () => ({ status: 200, body: [plan('a')] }))
    await plans.fetchMyPlans()
    await plans.fetchMyPlans()
    expect(server.requestsTo('GET', '/api/plans')).toHaveLength(3)
    await plans.fetchMyPlans(true)
    expect(server.requestsTo('GET', '/api/plans')).toHaveLength(4)
  })

  it('loads the whole list after a create: a create is not a list load', async () => {
    const plans = await loadPlansStore()
    server.route('POST', '/api/plans', () => ({ status: 201, body: plan('new') }))
    server.route('GET', '/api/plans', () => ({ status: 200, body: [plan('new'), plan('old')] }))
    await plans.create({ title: 'Plan new', description: null, isPublic: true })
    expect(plans.activePlan?.id).toBe('new')
    await plans.fetchMyPlans()
    expect(plans.plans.map((item) => item.id)).toEqual(['new', 'old'])
  })

  it('keeps the list and tells of a failed load', async () => {
    const plans = await loadPlansStore()
    server.route('GET', '/api/plans', () => ({
      status: 200,
      body: [plan('a', { status: 'Active' })],
    }))
    await plans.fetchMyPlans()
    server.route('GET', '/api/plans', () => ({ status: 500, body: {} }))
    await plans.fetchMyPlans(true)
    expect([plans.plans.length, plans.activePlans.length, plans.error, plans.isLoading]).toEqual([
      1,
      1,
      'Failed to load reading plans.',
      false,
    ])
  })

  it('drops a list answer that arrives after a sign-out reset', async () => {
    const plans = await loadPlansStore()
    const held = heldRoute('GET', '/api/plans')
    const loading = plans.fetchMyPlans()
    await held.arrived
    plans.reset()
    held.release({ status: 200, body: [plan('previous-user')] })
    await loading
    expect([plans.plans, plans.isLoading, plans.error]).toEqual([[], false, null])
  })
})

describe('one plan', () => {
  it('shows the plan last opened, whichever answer comes last', async () => {
    const plans = await loadPlansStore()
    const first = heldRoute('GET', '/api/plans/a')
    server.route('GET', '/api/plans/b', () => ({ status: 200, body: plan('b') }))
    const openingA = plans.fetchPlan('a')
    await first.arrived
    await plans.fetchPlan('b')
    first.release({ status: 200, body: plan('a') })
    await openingA
    expect([plans.activePlan?.id, plans.isLoading]).toEqual(['b', false])
    expect(plans.plans.map((item) => item.id)).toEqual(['b'])
  })

  it('drops a plan answer, and a failure, that arrive after a sign-out reset', async () => {
    const plans = await loadPlansStore()
    const held = heldRoute('GET', '/api/plans/a')
    const opening = plans.fetchPlan('a')
    await held.arrived
    plans.reset()
    held.release({ status: 500, body: {} })
    await opening
    expect([plans.activePlan, plans.planError, plans.isLoading]).toEqual([null, null, false])
  })

  it.each([
    [
      'a listed plan keeps its copy',
      true,
      'Could not refresh this plan. Showing the last loaded version.',
      'a',
    ],
    ['an unknown plan shows none', false, 'Failed to load plan.', undefined],
  ])('when the refresh fails, %s', async (_case, listed, message, shownId) => {
    const plans = await loadPlansStore()
    server.route('GET', '/api/plans', () => ({ status: 200, body: listed ? [plan('a')] : [] }))
    await plans.fetchMyPlans()
    server.route('GET', '/api/plans/a', () => ({ status: 503, body: {} }))
    await plans.fetchPlan('a')
    expect([plans.activePlan?.id, plans.planError]).toEqual([shownId, message])
  })

  it('keeps a failed open to the plan screen: the list shows, with no failure of its own', async () => {
    const plans = await loadPlansStore()
    server.route('GET', '/api/plans', () => ({ status: 200, body: [plan('a')] }))
    await plans.fetchMyPlans()
    server.route('GET', '/api/plans/gone', () => ({ status: 404, body: { title: 'Not Found' } }))
    await plans.fetchPlan('gone')
    await plans.fetchMyPlans()
    expect([plans.planError, plans.error, plans.plans.map((item) => item.id)]).toEqual([
      'Failed to load plan.',
      null,
      ['a'],
    ])
  })

  it('loads the list again after a failed refresh instead of keeping the failure', async () => {
    const plans = await loadPlansStore()
    server.route('GET', '/api/plans', () => ({ status: 200, body: [plan('a')] }))
    await plans.fetchMyPlans()
    server.route('GET', '/api/plans', () => ({ status: 500, body: {} }))
    await plans.fetchMyPlans(true)
    server.route('GET', '/api/plans', () => ({ status: 200, body: [plan('a'), plan('b')] }))
    await plans.fetchMyPlans()
    expect([plans.error, plans.plans.length]).toEqual([null, 2])
    expect(server.requestsTo('GET', '/api/plans')).toHaveLength(3)
  })
})

describe('writes', () => {
  it.each([
    [
      'the description',
      { title: 'Bad Request', description: 'Title is required.' },
      'Title is required.',
    ],
    ['the title without a description', { title: 'Bad Request' }, 'Bad Request'],
    ['the fixed text without either', { detail: 'x' }, 'Failed to create reading plan.'],
  ])('a failed create rejects with %s and leaves the list', async (_case, body, message) => {
    const plans = await loadPlansStore()
    server.route('POST', '/api/plans', () => ({ status: 400, body }))
    await expect(plans.create({ title: ' ', description: null, isPublic: true })).rejects.toEqual(
      expect.objectContaining({ name: 'ActionFailure', message }),
    )
    expect([plans.error, plans.planError, plans.isSaving]).toEqual([null, null, false])
  })

  it('puts a plan answered by add-day first when the list lacks it', async () => {
    const plans = await loadPlansStore()
    server.route('GET', '/api/plans', () => ({ status: 200, body: [plan('a')] }))
    await plans.fetchMyPlans()
    server.route('POST', '/api/plans/b/days', () => ({
      status: 200,
      body: plan('b', { days: [day(1)] }),
    }))
    await plans.addDay('b', day(1))
    expect(plans.plans.map((item) => item.id)).toEqual(['b', 'a'])
  })

  it('after a 409 for a taken day number, reads the plan again and adds the next day', async () => {
    const plans = await loadPlansStore()
    server.route('GET', '/api/plans/a', () => ({
      status: 200,
      body: plan('a', { days: [day(1), day(2)] }),
    }))
    let attempts = 0
    server.route('POST', '/api/plans/a/days', ({ body }) => {
      attempts += 1
      if (attempts === 1)
        return { status: 409, body: { description: 'Day 2 already exists in this plan.' } }
      const { dayNumber } = body as { dayNumber: number }
      return { status: 200, body: plan('a', { days: [day(1), day(2), day(dayNumber)] }) }
    })
    await plans.fetchPlan('a')
    const added = await plans.addDay('a', { ...day(2), title: 'Mount' })
    expect(server.requestsTo('POST', '/api/plans/a/days').map((request) => request.body)).toEqual([
      { dayNumber: 2, title: 'Mount', verseRefs: ['JHN.1.1'] },
      { dayNumber: 3, title: 'Mount', verseRefs: ['JHN.1.1'] },
    ])
    expect(added.days.map((item) => item.dayNumber)).toEqual([1, 2, 3])
    expect(plans.activePlan?.days).toHaveLength(3)
  })

  it('does not retry a 409 that is not about the day number', async () => {
    const plans = await loadPlansStore()
    server.route('GET', '/api/plans/a', () => ({
      status: 200,
      body: plan('a', { status: 'Archived', days: [day(1)] }),
    }))
    server.route('POST', '/api/plans/a/days', () => ({
      status: 409,
      body: { description: 'Days cannot be added to a plan that is archived.' },
    }))
    await expect(plans.addDay('a', day(2))).rejects.toThrow(
      'Days cannot be added to a plan that is archived.',
    )
    expect(server.requestsTo('POST', '/api/plans/a/days')).toHaveLength(1)
  })

  it('keeps the open plan when a publish of another plan answers late', async () => {
    const plans = await loadPlansStore()
    server.route('GET', '/api/plans/b', () => ({ status: 200, body: plan('b') }))
    const held = heldRoute('POST', '/api/plans/a/publish')
    const publishing = plans.publish('a')
    await held.arrived
    await plans.fetchPlan('b')
    held.release({ status: 200, body: plan('a', { status: 'Active' }) })
    await publishing
    expect(plans.activePlan?.id).toBe('b')
    expect(plans.plans.find((item) => item.id === 'a')?.status).toBe('Active')
  })

  it('removes a deleted plan from the list and the detail, and leaves the error to the caller', async () => {
    const plans = await loadPlansStore()
    server.route('GET', '/api/plans', () => ({ status: 200, body: [plan('a'), plan('b')] }))
    server.route('GET', '/api/plans/a', () => ({ status: 200, body: plan('a') }))
    await plans.fetchMyPlans()
    await plans.fetchPlan('a')
    server.route('DELETE', '/api/plans/b', () => ({ status: 403, body: { description: 'No.' } }))
    await expect(plans.remove('b')).rejects.toEqual(
      expect.objectContaining({ name: 'ActionFailure', message: 'No.' }),
    )
    expect(plans.error).toBeNull()
    server.route('DELETE', '/api/plans/a', () => ({ status: 204 }))
    await plans.remove('a')
    expect([plans.plans.map((item) => item.id), plans.activePlan]).toEqual([['b'], null])
  })

  it('reloads the list and the open plan after a join, and the open plan after progress', async () => {
    const plans = await loadPlansStore()
    server.route('GET', '/api/plans/a', () => ({
      status: 200,
      body: plan('a', { status: 'Active' }),
    }))
    server.route('GET', '/api/plans', () => ({
      status: 200,
      body: [plan('a', { status: 'Active' })],
    }))
    server.route('POST', '/api/plans/a/join', () => ({ status: 204 }))
    server.route('POST', '/api/plans/a/progress', () => ({ status: 204 }))
    await plans.fetchPlan('a')
    await plans.join('a')
    await plans.recordProgress('a', 1)
    expect(server.requests.map((request) => `${request.method} ${request.path}`)).toEqual([
      'GET /api/plans/a',
      'POST /api/plans/a/join',
      'GET /api/plans',
      'GET /api/plans/a',
      'POST /api/plans/a/progress',
      'GET /api/plans/a',
    ])
    expect(server.requestsTo('POST', '/api/plans/a/progress')[0]?.body).toEqual({ dayNumber: 1 })
  })
})

describe('hub events on the open plan', () => {
  const member = (userId: string, currentDay = 0) => ({
    userId,
    displayName: userId,
    currentDay,
    joinedAt: '2026-12-01T09:00:00Z',
  })
  const hubEvent = (type: HubEvent['type'], userId: string, fields = {}): HubEvent => ({
    type,
    planId: 'a',
    userId,
    displayName: userId,
    ...fields,
  })

  async function openPlan() {
    const plans = await loadPlansStore()
    server.route('GET', '/api/plans/a', () => ({
      status: 200,
      body: plan('a', { participants: [member('silas')] }),
    }))
    await plans.fetchPlan('a')
    return plans
  }

  it('applies members coming, going and reading without asking the service', async () => {
    const plans = await openPlan()
    await plans.applyHubEvent(hubEvent('UserJoined', 'silas'))
    await plans.applyHubEvent(hubEvent('UserLeft', 'silas'))
    await plans.applyHubEvent(hubEvent('UserJoined', 'owner'))
    await plans.applyHubEvent(hubEvent('ProgressUpdated', 'silas', { progress: { dayNumber: 1 } }))
    expect(server.requestsTo('GET', '/api/plans/a')).toHaveLength(1)
    expect(plans.activePlan?.participants.map((item) => item.currentDay)).toEqual([1])
    expect(plans.plans[0]?.participants.map((item) => item.currentDay)).toEqual([1])
  })

  it('reads the plan for newcomers at most once at a time, with one more read queued', async () => {
    const plans = await openPlan()
    const held = heldRoute('GET', '/api/plans/a')
    const newcomers = ['demas', 'titus', 'luke', 'mark'].map((userId) =>
      plans.applyHubEvent(hubEvent('UserJoined', userId)),
    )
    await held.arrived
    expect(server.requestsTo('GET', '/api/plans/a')).toHaveLength(2)
    held.release({
      status: 200,
      body: plan('a', { participants: [member('silas'), member('demas')] }),
    })
    await Promise.all(newcomers)
    expect(server.requestsTo('GET', '/api/plans/a')).toHaveLength(3)
    expect(plans.activePlan?.participants.map((item) => item.userId)).toEqual(['silas', 'demas'])
  })
})
