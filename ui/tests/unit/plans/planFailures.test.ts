import { afterEach, describe, expect, it, vi } from 'vitest'
import type { VueWrapper } from '@vue/test-utils'
import { mountPlansList } from './plansList'
import { useStoresAgainstService } from '../../support/storesAgainstService'

// The plans screens against the real account service: a failure is shown where it happened,
// and only a failed list load takes the list's place, with a way to try again.

const backend = useStoresAgainstService('plan-failures')

let wrapper: VueWrapper | null = null
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
})

/** A fresh account's plans store holding one plan, and the list screen mounted on demand. */
async function signedIn() {
  const plans = await backend.signedInStore(async () =>
    (await import('@/stores/plans.store')).usePlansStore(),
  )
  await plans.create({ title: 'Gospels in 30 days', description: null, isPublic: false })
  async function mountList() {
    wrapper = await mountPlansList(plans)
    return wrapper
  }
  return { plans, mountList }
}

const alerts = (screen: VueWrapper) => screen.findAll('[role="alert"]').map((item) => item.text())

describe('the plans list after a failure elsewhere', () => {
  it.each([
    ['an invite link to a deleted plan', '00000000-0000-4000-8000-000000000000'],
    ['a plan whose refresh failed', null],
  ])('shows its plans after %s', async (_case, missingId) => {
    const { plans, mountList } = await signedIn()
    await plans.fetchMyPlans()
    const id = missingId ?? plans.plans[0]!.id
    if (missingId === null) backend.refuseOnce('GET', `/api/plans/${id}`)
    await plans.fetchPlan(id)
    expect(plans.planError).not.toBeNull()

    const screen = await mountList()
    expect(alerts(screen)).toEqual([])
    expect(screen.text()).toContain('Gospels in 30 days')
  })

  it('shows a failed list load in its place, and Try again loads it', async () => {
    const { mountList } = await signedIn()
    backend.refuseOnce('GET', '/api/plans')
    const screen = await mountList()
    expect(alerts(screen)).toEqual([expect.stringContaining('Failed to load reading plans.')])
    expect(screen.text()).not.toContain('Gospels in 30 days')

    const retry = screen.get('[role="alert"] button')
    expect(retry.text()).toBe('Try again')
    await retry.trigger('click')
    await vi.waitFor(() => expect(screen.text()).toContain('Gospels in 30 days'))
    expect(alerts(screen)).toEqual([])
  })
})
