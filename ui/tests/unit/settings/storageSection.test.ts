import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { createMemoryHistory, createRouter } from 'vue-router'
import SettingsView from '@/views/SettingsView.vue'
import { storageAreas, storageSize } from '@/utils/storageAreas'
import { Blank } from '../support/blankScreen'

describe('what the stored keys hold', () => {
  it.each<[string, string, string]>([
    ['kovalin:lang-packs:tamil:content', 'song-texts', 'Downloaded song texts'],
    ['kovalin:lang-packs:tamil:meta', 'song-packs', 'Language pack indexes'],
    ['kovalin:lang-packs:enabled', 'song-packs', 'Language pack indexes'],
    ['kovalin:custom-songs', 'songs', 'Your songs and hymn edits'],
    ['kovalin:notations:v1', 'notations', 'Notation decks'],
    ['kovalin:calendar:events:v2', 'calendar', 'Calendar events'],
    ['kovalin:verse-annotations:anonymous', 'verse-annotations', 'Verse highlights'],
    ['kovalin:theme', 'other', 'Settings and other'],
    ['someone-else', 'other', 'Settings and other'],
  ])('%s counts under %s', (key, id, label) => {
    expect(storageAreas([{ key, bytes: 10 }])).toEqual([{ id, label, bytes: 10 }])
  })

  it('adds up each area and lists the largest first', () => {
    const areas = storageAreas([
      { key: 'kovalin:theme', bytes: 10 },
      { key: 'kovalin:lang-packs:tamil:content', bytes: 3000 },
      { key: 'kovalin:lang-packs:hindi:content', bytes: 2000 },
      { key: 'kovalin:session', bytes: 4 },
    ])
    expect(areas.map(({ id, bytes }) => [id, bytes])).toEqual([
      ['song-texts', 5000],
      ['other', 14],
    ])
  })

  it.each([
    [10, '1 KB'],
    [20_480, '20 KB'],
    [5 * 1024 * 1024, '5.0 MB'],
  ])('%i bytes read %s', (bytes, text) => {
    expect(storageSize(bytes)).toBe(text)
  })
})

describe('the storage section of Settings', () => {
  const songText = 'x'.repeat(50_000)

  beforeEach(() => {
    localStorage.setItem('kovalin:lang-packs:enabled', '["Tamil"]')
    localStorage.setItem(
      'kovalin:lang-packs:tamil:content',
      JSON.stringify({ 'lang-tamil-1': [{ type: 'verse', label: 'Verse 1', text: songText }] }),
    )
  })
  afterEach(() => localStorage.clear())

  async function openSettings(path: string) {
    const pinia = createPinia()
    setActivePinia(pinia)
    const router = createRouter({
      history: createMemoryHistory(),
      routes: [{ path: '/settings', name: 'settings', component: Blank }],
    })
    await router.push(path)
    const view = mount(SettingsView, { global: { plugins: [pinia, router] } })
    await flushPromises()
    return view
  }

  it('opens from a link and frees the space of downloaded song texts', async () => {
    const view = await openSettings('/settings?section=storage')
    expect(view.get('.settings-view__title').text()).toBe('Your data')
    const songTexts = view.get('[data-area="song-texts"]')
    expect(songTexts.text()).toContain('98 KB')
    await songTexts.get('button').trigger('click')
    expect(localStorage.getItem('kovalin:lang-packs:tamil:content')).toBeNull()
    expect(view.find('[data-area="song-texts"]').exists()).toBe(false)
  })
})
