import { beforeEach, describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia, type Pinia } from 'pinia'
import PresenterLookPanel from '@/components/presenter/PresenterLookPanel.vue'
import SettingsPresenterSection from '@/components/settings/SettingsPresenterSection.vue'
import { useBiblePreferencesStore } from '@/stores/biblePreferences.store'
import { parseBiblePreferences } from '@/utils/biblePreferencesRecord'
import { PRESENTER_BACKGROUND_LOOKS } from '@/utils/presenterBackgrounds'

let pinia: Pinia

beforeEach(() => {
  localStorage.clear()
  pinia = createPinia()
  setActivePinia(pinia)
})

const lookPanel = () =>
  mount(PresenterLookPanel, {
    props: { monitors: [], selectedMonitor: 0, detecting: false },
    global: { plugins: [pinia] },
  })

const backgroundRows = (panel: ReturnType<typeof lookPanel>) =>
  panel
    .findAll('.look-panel__section')
    .find((section) => section.find('h3').text() === 'Background')!
    .findAll('.look-panel__row')

// The style as the document keeps it (colours written as rgb()).
const asDrawn = (background: string): string => {
  const probe = document.createElement('span')
  probe.style.background = background
  return probe.style.background
}

describe('presenter backgrounds', () => {
  it.each([
    ['Black', '#000000', '#000000', ''],
    ['Navy', '#0f172a', '#020617', ''],
    [
      'Gradient',
      'linear-gradient(135deg, #1e293b, #000)',
      'linear-gradient(180deg, #020617 0%, #0f172a 48%, #000000 100%)',
      '',
    ],
    [
      'Warm',
      'linear-gradient(135deg, #5b2333, #f59e0b)',
      'linear-gradient(135deg, #5b2333 0%, #b45309 58%, #f59e0b 100%)',
      '',
    ],
    [
      'Forest',
      'linear-gradient(135deg, #052e2b, #14532d)',
      'linear-gradient(135deg, #052e2b 0%, #14532d 55%, #111827 100%)',
      '',
    ],
    [
      'Aurora live',
      'linear-gradient(135deg, #14b8a6, #111827)',
      'radial-gradient(circle at 18% 28%, rgba(20, 184, 166, 0.5), transparent 30%), radial-gradient(circle at 80% 24%, rgba(245, 158, 11, 0.34), transparent 28%), linear-gradient(135deg, #020617 0%, #111827 45%, #042f2e 100%)',
      'kovalin-motion-background',
    ],
    [
      'Radiance live',
      'linear-gradient(135deg, #3b82f6, #3f1d38)',
      'radial-gradient(circle at 50% 38%, rgba(255, 255, 255, 0.2), transparent 18%), radial-gradient(circle at 20% 82%, rgba(59, 130, 246, 0.42), transparent 35%), linear-gradient(135deg, #140f2d 0%, #1f2937 52%, #3f1d38 100%)',
      'kovalin-motion-background',
    ],
  ])(
    'the look panel row %s shows its swatch and draws its background',
    async (label, swatch, css, rootClass) => {
      const preferences = useBiblePreferencesStore()
      const row = backgroundRows(lookPanel()).find((candidate) => candidate.text() === label)!
      expect(row.find<HTMLElement>('.look-panel__dot').element.style.background).toBe(
        asDrawn(swatch),
      )
      await row.trigger('click')
      expect(preferences.presenterBackgroundCss).toBe(css)
      expect(preferences.presenterRootClass).toBe(rootClass)
    },
  )

  it('lists every background and then the custom one in the look panel', () => {
    expect(backgroundRows(lookPanel()).map((row) => row.text())).toEqual([
      'Black',
      'Navy',
      'Gradient',
      'Warm',
      'Forest',
      'Aurora live',
      'Radiance live',
      'Custom',
    ])
  })

  it('offers five of them as backdrops in Settings, with the same labels', async () => {
    const preferences = useBiblePreferencesStore()
    const section = mount(SettingsPresenterSection, { global: { plugins: [pinia] } })
    const backdrop = section
      .findAll('.settings-tiles-field')
      .find((field) => field.find('.settings-caption').text() === 'Backdrop')!
    const tiles = backdrop.findAll('[role="radio"]')
    expect(tiles.map((tile) => tile.text())).toEqual([
      'Black',
      'Navy',
      'Gradient',
      'Aurora live',
      'Radiance live',
    ])
    await tiles[3]!.trigger('click')
    expect(preferences.presenterBackground).toBe('aurora')
  })

  it('keeps a stored background only when the table or "custom" names it', () => {
    const stored = (presenterBackground: string) =>
      parseBiblePreferences(JSON.stringify({ presenterBackground })).presenterBackground
    for (const look of PRESENTER_BACKGROUND_LOOKS) expect(stored(look.id)).toBe(look.id)
    expect(stored('custom')).toBe('custom')
    expect(stored('sunset')).toBe('black')
  })
})
