import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import KTooltip from '@/components/KTooltip.vue'

const tooltip = () => document.querySelector<HTMLElement>('[role="tooltip"]')

beforeEach(() => {
  vi.useFakeTimers()
})

afterEach(() => {
  vi.useRealTimers()
  document.body.innerHTML = ''
})

function mountTooltip(placement: 'top' | 'right' = 'right') {
  const wrapper = mount(KTooltip, {
    props: { label: 'Bible', placement },
    slots: { default: '<button>B</button>' },
    attachTo: document.body,
  })
  const trigger = wrapper.get('.k-tooltip-trigger')
  trigger.element.getBoundingClientRect = () =>
    DOMRect.fromRect({ x: 10, y: 100, width: 36, height: 36 })
  return { wrapper, trigger }
}

describe('KTooltip', () => {
  it('appears after resting 200 ms, beside the trigger, and hides on leave', async () => {
    const { wrapper, trigger } = mountTooltip()
    await trigger.trigger('mouseenter')
    vi.advanceTimersByTime(199)
    await wrapper.vm.$nextTick()
    expect(tooltip()).toBeNull()
    vi.advanceTimersByTime(1)
    await wrapper.vm.$nextTick()
    expect(tooltip()?.textContent?.trim()).toBe('Bible')
    expect(tooltip()?.style.left).toBe('52px')
    expect(tooltip()?.style.top).toBe('118px')
    expect(trigger.attributes('aria-describedby')).toBe(tooltip()?.id)
    await trigger.trigger('mouseleave')
    expect(tooltip()).toBeNull()
    wrapper.unmount()
  })

  it('shows on focus and never appears when the pointer leaves before the delay', async () => {
    const { wrapper, trigger } = mountTooltip('top')
    await trigger.trigger('mouseenter')
    vi.advanceTimersByTime(100)
    await trigger.trigger('mouseleave')
    vi.advanceTimersByTime(500)
    await wrapper.vm.$nextTick()
    expect(tooltip()).toBeNull()
    await trigger.trigger('focusin')
    vi.advanceTimersByTime(200)
    await wrapper.vm.$nextTick()
    expect(tooltip()?.style.transform).toBe('translate(-50%, -100%)')
    await trigger.trigger('focusout')
    expect(tooltip()).toBeNull()
    wrapper.unmount()
  })
})
