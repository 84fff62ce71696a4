import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import KToast from '@/components/shell/KToast.vue'
import { useKToast } from '@/composables/useKToast'

function mountToasts() {
  const pinia = createPinia()
  setActivePinia(pinia)
  return { wrapper: mount(KToast, { global: { plugins: [pinia] } }), toast: useKToast() }
}

afterEach(() => {
  vi.useRealTimers()
})

describe('toast stack', () => {
  it.each([
    ['success', 'status'],
    ['error', 'alert'],
    ['info', 'status'],
    ['warning', 'status'],
  ] as const)('shows a %s toast with its title, description and role %s', async (type, role) => {
    const { wrapper, toast } = mountToasts()
    toast[type]('Plan saved', 'Day 3 is done.')
    await flushPromises()
    const shown = wrapper.get('.k-toast')
    expect(shown.classes()).toContain(`k-toast--${type}`)
    expect(shown.attributes('role')).toBe(role)
    expect(shown.text()).toContain('Plan saved')
    expect(shown.text()).toContain('Day 3 is done.')
  })

  it('the Dismiss button shows the next waiting toast', async () => {
    vi.useFakeTimers()
    const { wrapper, toast } = mountToasts()
    toast.info('First')
    toast.info('Second')
    await flushPromises()
    expect(wrapper.findAll('.k-toast')).toHaveLength(1)
    await wrapper.get('[aria-label="Dismiss"]').trigger('click')
    await flushPromises()
    expect(wrapper.get('.k-toast__title').text()).toBe('Second')
  })
})
