import { expect, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { getActivePinia } from 'pinia'
import { blankRouterAt } from '../support/blankScreen'

/** The plans screen at /plans on the active store, once `plans` has loaded. */
export async function mountPlansList(plans: { isLoading: boolean }): Promise<VueWrapper> {
  const router = await blankRouterAt('/plans', { plans: '/plans', 'plan-detail': '/plans/:id' })
  const { default: PlansView } = await import('@/views/PlansView.vue')
  const wrapper = mount(PlansView, { global: { plugins: [getActivePinia()!, router] } })
  await vi.waitFor(() => expect(plans.isLoading).toBe(false))
  await flushPromises()
  return wrapper
}
