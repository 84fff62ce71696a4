import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import BibleSearchPanel from '@/components/bible/BibleSearchPanel.vue'

const defaults = { initialQuery: '', results: [], isLoading: false, error: null }

beforeEach(() => {
  vi.useFakeTimers()
})

afterEach(() => {
  vi.useRealTimers()
})

async function type(wrapper: ReturnType<typeof mount>, text: string) {
  await wrapper.get('input').setValue(text)
}

describe('the search panel', () => {
  it('searches 250 ms after the last keystroke, each keystroke restarting the delay', async () => {
    const wrapper = mount(BibleSearchPanel, { props: defaults })
    await type(wrapper, 'Jo')
    vi.advanceTimersByTime(200)
    await type(wrapper, 'John')
    vi.advanceTimersByTime(249)
    expect(wrapper.emitted('search')).toBeUndefined()
    vi.advanceTimersByTime(1)
    expect(wrapper.emitted('search')).toEqual([['John']])
  })

  it('drops a pending search when it is closed', async () => {
    const wrapper = mount(BibleSearchPanel, { props: defaults })
    await type(wrapper, 'light')
    const emitted = wrapper.emitted()
    wrapper.unmount()
    vi.advanceTimersByTime(1000)
    expect(emitted.search).toBeUndefined()
  })

  it('clears at once with an empty search and drops the pending one', async () => {
    const wrapper = mount(BibleSearchPanel, { props: { ...defaults, initialQuery: 'grace' } })
    await type(wrapper, 'grace and')
    await wrapper.get('button[aria-label="Clear search"]').trigger('click')
    vi.advanceTimersByTime(1000)
    expect(wrapper.emitted('search')).toEqual([['']])
    expect((wrapper.get('input').element as HTMLInputElement).value).toBe('')
    expect(wrapper.find('button[aria-label="Clear search"]').exists()).toBe(false)
  })

  it.each([
    ['an error', { error: 'Search failed. Please try again.' }, 'Search failed. Please try again.'],
    ['no results', {}, 'No results for “manna”'],
  ])('with text and %s it says so', async (_case, props, text) => {
    const wrapper = mount(BibleSearchPanel, { props: { ...defaults, ...props } })
    await type(wrapper, 'manna')
    expect(wrapper.get('.bible-search__state').text()).toBe(text)
  })

  it('lists results with their reference and opens the chosen one', async () => {
    const verse = { book: 'John', chapter: 3, verse: 16, text: 'For God so loved the world' }
    const wrapper = mount(BibleSearchPanel, {
      props: { ...defaults, initialQuery: 'John 3:16', results: [verse] },
    })
    expect(wrapper.get('.bible-search__reference').text()).toBe('John 3:16')
    await wrapper.get('.bible-search__result').trigger('click')
    expect(wrapper.emitted('open')).toEqual([[verse]])
  })

  it('shows no message for an empty field, even with an error left over', () => {
    const wrapper = mount(BibleSearchPanel, { props: { ...defaults, error: 'old' } })
    expect(wrapper.find('.bible-search__state').exists()).toBe(false)
  })
})
