import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useKToast } from '@/composables/useKToast'

function freshToasts() {
  setActivePinia(createPinia())
  return useKToast()
}

const visibleTitles = (toast: ReturnType<typeof freshToasts>) =>
  toast.toasts.value.map((item) => item.title)

beforeEach(() => {
  vi.useFakeTimers()
})

afterEach(() => {
  vi.useRealTimers()
})

describe('the toast queue', () => {
  it('shows three quick toasts one after the other, 3000 ms each', () => {
    const toast = freshToasts()
    const ids = [toast.success('Saved'), toast.error('Could not sync'), toast.info('Heads up')]
    expect(ids).toEqual([1, 2, 3])
    expect(visibleTitles(toast)).toEqual(['Saved'])

    vi.advanceTimersByTime(2999)
    expect(visibleTitles(toast)).toEqual(['Saved'])
    vi.advanceTimersByTime(1)
    expect(visibleTitles(toast)).toEqual(['Could not sync'])
    vi.advanceTimersByTime(3000)
    expect(visibleTitles(toast)).toEqual(['Heads up'])
    vi.advanceTimersByTime(3000)
    expect(visibleTitles(toast)).toEqual([])
  })

  it('keeps type, title and optional description', () => {
    const toast = freshToasts()
    toast.warning('Offline', 'Changes are kept locally.')
    expect(toast.toasts.value).toEqual([
      { id: 1, type: 'warning', title: 'Offline', description: 'Changes are kept locally.' },
    ])
  })

  it('dismissing the visible toast shows the next one with a full 3000 ms', () => {
    const toast = freshToasts()
    const first = toast.success('One')
    toast.success('Two')
    vi.advanceTimersByTime(2000)
    toast.dismiss(first)
    expect(visibleTitles(toast)).toEqual(['Two'])
    vi.advanceTimersByTime(2999)
    expect(visibleTitles(toast)).toEqual(['Two'])
    vi.advanceTimersByTime(1)
    expect(visibleTitles(toast)).toEqual([])
  })

  it('dismissing a waiting toast removes it without touching the visible one', () => {
    const toast = freshToasts()
    toast.success('One')
    const waiting = toast.success('Two')
    toast.success('Three')
    toast.dismiss(waiting)
    vi.advanceTimersByTime(3000)
    expect(visibleTitles(toast)).toEqual(['Three'])
  })

  it('is one queue for every caller in the window', () => {
    const toast = freshToasts()
    useKToast().info('From another screen')
    expect(visibleTitles(toast)).toEqual(['From another screen'])
  })
})
