import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import {
  BIBLE_PREFERENCES_KEY,
  findTranslation,
  translationApiCode,
  useBiblePreferencesStore,
} from '@/stores/biblePreferences.store'
import { defaultBiblePreferences, parseBiblePreferences } from '@/utils/biblePreferencesRecord'

const DEFAULT_BACKGROUND = 'linear-gradient(135deg, #111827 0%, #334155 58%, #0f766e 100%)'

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
})

const stored = () => JSON.parse(localStorage.getItem(BIBLE_PREFERENCES_KEY) ?? 'null') as unknown

function storeWith(record: Record<string, unknown>) {
  localStorage.setItem(BIBLE_PREFERENCES_KEY, JSON.stringify(record))
  return useBiblePreferencesStore()
}

describe('loading the stored record', () => {
  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    [
      'mixed-case duplicates and unknown ids',
      { installedTranslationIds: ['WEB', 'web', 'xyz'], defaultTranslationId: 'kjv' },
      { installedTranslationIds: ['web'], defaultTranslationId: 'web' },
    ],
    [
      'no valid id at all',
      { installedTranslationIds: ['xyz', 7] },
      { installedTranslationIds: ['kjv', 'web'], defaultTranslationId: 'kjv' },
    ],
    [
      'an installed list that is not an array',
      { installedTranslationIds: 'kjv', defaultTranslationId: 'WEB' },
      { installedTranslationIds: ['kjv', 'web'], defaultTranslationId: 'web' },
    ],
    [
      'an absent default',
      { installedTranslationIds: ['asv', 'ylt'] },
      { installedTranslationIds: ['asv', 'ylt'], defaultTranslationId: 'asv' },
    ],
    [
      'a parallel translation equal to the default',
      { installedTranslationIds: ['kjv', 'web'], parallelTranslationId: 'KJV' },
      { parallelTranslationId: null },
    ],
    [
      'parallel and presenter ids in another case',
      { parallelTranslationId: 'WEB', presenterTranslationId: 'Web' },
      { parallelTranslationId: 'web', presenterTranslationId: 'web' },
    ],
    [
      'a presenter translation not installed',
      { presenterTranslationId: 'asv' },
      { presenterTranslationId: null },
    ],
    [
      'enumerated values outside their sets',
      {
        presenterFontScale: 'huge',
        presenterBackground: 'Navy',
        songsIntegration: 'other',
        readerFontScale: 'xl',
        readerLineHeight: 2,
        readerPaper: 'sepia',
      },
      {
        presenterFontScale: 'comfortable',
        presenterBackground: 'black',
        songsIntegration: 'none',
        readerFontScale: 'm',
        readerLineHeight: 'normal',
        readerPaper: 'sepia',
      },
    ],
    [
      'truthy and falsy switches',
      { presenterUseSeparateTranslation: 1, presenterShowVerseRef: 0, songsShowCopyright: false },
      {
        presenterUseSeparateTranslation: true,
        presenterShowVerseRef: true,
        songsShowCopyright: false,
      },
    ],
    [
      'a custom background of spaces',
      { presenterCustomBackground: '   ' },
      { presenterCustomBackground: DEFAULT_BACKGROUND },
    ],
    [
      'a padded custom background',
      { presenterCustomBackground: '  #123456 ' },
      { presenterCustomBackground: '#123456' },
    ],
  ])('%s', (_case, record, expected) => {
    expect(parseBiblePreferences(JSON.stringify(record))).toMatchObject(expected)
  })

  it.each([null, '', '{not json', '[]', '42', 'null'])('the text %j gives the defaults', (text) => {
    expect(parseBiblePreferences(text)).toEqual(defaultBiblePreferences())
  })

  it('starts the store from the stored record', () => {
    const prefs = storeWith({
      installedTranslationIds: ['WEB', 'web', 'xyz'],
      readerPaper: 'muted',
    })
    expect(prefs.installedTranslationIds).toEqual(['web'])
    expect(prefs.defaultTranslationId).toBe('web')
    expect(prefs.readerPaperClass).toBe('kovalin-reader-paper-muted')
  })

  it('overwrites unparsable text on the next change', () => {
    localStorage.setItem(BIBLE_PREFERENCES_KEY, '{broken')
    const prefs = useBiblePreferencesStore()
    expect(prefs.defaultTranslationId).toBe('kjv')
    prefs.setReaderFontScale('l')
    expect(stored()).toEqual({ ...defaultBiblePreferences(), readerFontScale: 'l' })
  })
})

describe('translations', () => {
  it('finds catalogue entries in any letter case and forms upper-case codes', () => {
    expect(findTranslation('OEB-US')?.name).toBe('Open English Bible (US)')
    expect(findTranslation('nope')).toBeUndefined()
    expect(translationApiCode('oeb-us')).toBe('OEB-US')
  })

  it('installs valid ids once, at the end, and persists the whole record', () => {
    const prefs = useBiblePreferencesStore()
    prefs.installTranslation('ASV')
    prefs.installTranslation('asv')
    prefs.installTranslation('klingon')
    expect(prefs.installedTranslationIds).toEqual(['kjv', 'web', 'asv'])
    expect(stored()).toEqual({
      ...defaultBiblePreferences(),
      installedTranslationIds: ['kjv', 'web', 'asv'],
    })
  })

  it('labels the installed options, upper-casing ids missing from the catalogue', () => {
    const prefs = useBiblePreferencesStore()
    prefs.installTranslation('clementine')
    prefs.installedTranslationIds.push('zzz')
    expect(prefs.installedSelectOptions).toEqual([
      { label: 'King James Version (English)', value: 'kjv' },
      { label: 'World English Bible (English)', value: 'web' },
      { label: 'Clementine Latin Vulgate (Latin)', value: 'clementine' },
      { label: 'ZZZ', value: 'zzz' },
    ])
  })

  it.each([
    ['the current default', { installedTranslationIds: ['kjv', 'web'] }, 'KJV'],
    ['the only translation', { installedTranslationIds: ['web'] }, 'web'],
    ['one not installed', { installedTranslationIds: ['kjv', 'web'] }, 'asv'],
  ])('refuses to remove %s and writes nothing', (_case, record, id) => {
    const prefs = storeWith(record)
    const before = localStorage.getItem(BIBLE_PREFERENCES_KEY)
    const count = prefs.installedTranslationIds.length
    prefs.removeTranslation(id)
    expect(prefs.installedTranslationIds).toHaveLength(count)
    expect(localStorage.getItem(BIBLE_PREFERENCES_KEY)).toBe(before)
  })

  it('removing the presenter and parallel translation clears both', () => {
    const prefs = storeWith({
      installedTranslationIds: ['kjv', 'web', 'asv'],
      parallelTranslationId: 'web',
      presenterUseSeparateTranslation: true,
      presenterTranslationId: 'web',
    })
    expect(prefs.effectivePresenterTranslationId).toBe('web')
    prefs.removeTranslation('WEB')
    expect(prefs.installedTranslationIds).toEqual(['kjv', 'asv'])
    expect(prefs.parallelTranslationId).toBeNull()
    expect(prefs.presenterTranslationId).toBeNull()
    expect(prefs.effectivePresenterTranslationId).toBe('kjv')
    expect(stored()).toMatchObject({ presenterTranslationId: null, parallelTranslationId: null })
  })

  it('sets the default only to an installed id', () => {
    const prefs = useBiblePreferencesStore()
    prefs.setDefaultTranslation('ASV')
    expect(prefs.defaultTranslationId).toBe('kjv')
    expect(localStorage.getItem(BIBLE_PREFERENCES_KEY)).toBeNull()
    prefs.setDefaultTranslation('WEB')
    expect(prefs.defaultTranslationId).toBe('web')
  })

  it('refuses the default as parallel, but keeps a parallel that later becomes the default', () => {
    const prefs = useBiblePreferencesStore()
    prefs.setParallelTranslation('kjv')
    expect(prefs.parallelTranslationId).toBeNull()
    prefs.setParallelTranslation('WEB')
    expect(prefs.parallelTranslationId).toBe('web')
    prefs.setDefaultTranslation('web')
    expect(prefs.parallelTranslationId).toBe('web')
    prefs.setParallelTranslation(null)
    expect(prefs.parallelTranslationId).toBeNull()
  })

  it('uses a separate presenter translation only when switched on and set', () => {
    const prefs = useBiblePreferencesStore()
    prefs.setPresenterTranslation('asv')
    expect(prefs.presenterTranslationId).toBeNull()
    prefs.setPresenterTranslation('WEB')
    expect(prefs.effectivePresenterTranslationId).toBe('kjv')
    prefs.setPresenterUseSeparate(true)
    expect(prefs.effectivePresenterTranslationId).toBe('web')
    prefs.setPresenterTranslation(null)
    expect(prefs.effectivePresenterTranslationId).toBe('kjv')
  })
})

describe('presentation values', () => {
  it('ignores a blank custom background and cuts a long one to 4000000 characters', () => {
    const prefs = useBiblePreferencesStore()
    prefs.setPresenterCustomBackground('   ')
    expect(prefs.presenterCustomBackground).toBe(DEFAULT_BACKGROUND)
    expect(localStorage.getItem(BIBLE_PREFERENCES_KEY)).toBeNull()
    prefs.setPresenterCustomBackground(` ${'a'.repeat(4_000_001)}`)
    expect(prefs.presenterCustomBackground).toHaveLength(4_000_000)
    prefs.setPresenterBackground('custom')
    expect(prefs.presenterRootStyle).toEqual({ background: 'a'.repeat(4_000_000) })
  })

  it.each([
    ['black', '#000000', ''],
    ['navy', '#020617', ''],
    ['forest', 'linear-gradient(135deg, #052e2b 0%, #14532d 55%, #111827 100%)', ''],
    ['aurora', expect.stringContaining('rgba(20, 184, 166, 0.5)'), 'kovalin-motion-background'],
    ['radiance', expect.stringContaining('#3f1d38 100%'), 'kovalin-motion-background'],
  ] as const)('the %s background', (background, css, rootClass) => {
    const prefs = useBiblePreferencesStore()
    prefs.setPresenterBackground(background)
    expect(prefs.presenterBackgroundCss).toEqual(css)
    expect(prefs.presenterRootClass).toBe(rootClass)
  })

  it.each([
    ['comfortable', 64, 28],
    ['large', 80, 34],
    ['auditorium', 96, 40],
  ] as const)('the %s scale', (scale, canvasFont, canvasRef) => {
    const prefs = useBiblePreferencesStore()
    prefs.setPresenterFontScale(scale)
    expect(prefs.presenterCanvasFontPx).toBe(canvasFont)
    expect(prefs.presenterCanvasRefPx).toBe(canvasRef)
    expect(prefs.presenterCanvasLabelPx).toBe(24)
  })

  it('names the reader classes after the reader settings and persists each change', () => {
    const prefs = useBiblePreferencesStore()
    prefs.setReaderFontScale('s')
    prefs.setReaderLineHeight('relaxed')
    prefs.setReaderPaper('sepia')
    expect([prefs.readerFontClass, prefs.readerLeadingClass, prefs.readerPaperClass]).toEqual([
      'kovalin-reader-font-s',
      'kovalin-reader-leading-relaxed',
      'kovalin-reader-paper-sepia',
    ])
    prefs.setSongsIntegration('openlp')
    prefs.setSongsShowCopyright(false)
    prefs.setPresenterShowVerseRef(false)
    expect(stored()).toEqual({
      ...defaultBiblePreferences(),
      readerFontScale: 's',
      readerLineHeight: 'relaxed',
      readerPaper: 'sepia',
      songsIntegration: 'openlp',
      songsShowCopyright: false,
      presenterShowVerseRef: false,
    })
  })
})

describe('a custom presenter background that cannot be stored', () => {
  it('is not applied, and the previous one stays', () => {
    const preferences = useBiblePreferencesStore()
    expect(preferences.setPresenterCustomBackground('#123456')).toBe(true)
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError')
    })
    try {
      expect(preferences.setPresenterCustomBackground('url("data:image/png;base64,AA")')).toBe(
        false,
      )
    } finally {
      setItem.mockRestore()
    }
    expect(preferences.presenterCustomBackground).toBe('#123456')
    expect(parseBiblePreferences(localStorage.getItem('kovalin:bible-preferences'))).toMatchObject({
      presenterCustomBackground: '#123456',
    })
  })
})

describe('a change made in another window of the app', () => {
  const storageEvent = (key: string, record: Record<string, unknown> | null) =>
    new StorageEvent('storage', { key, newValue: record === null ? null : JSON.stringify(record) })

  it('is taken whole, as the other window wrote it', () => {
    const prefs = storeWith({ presenterFontScale: 'comfortable', presenterShowVerseRef: true })
    window.dispatchEvent(
      storageEvent(BIBLE_PREFERENCES_KEY, {
        presenterFontScale: 'auditorium',
        presenterShowVerseRef: false,
        presenterBackground: 'warm',
      }),
    )
    expect(prefs.presenterCanvasFontPx).toBe(96)
    expect(prefs.presenterShowVerseRef).toBe(false)
    expect(prefs.presenterBackground).toBe('warm')
  })

  it('a cleared record brings the defaults; other keys change nothing', () => {
    const prefs = storeWith({ presenterFontScale: 'auditorium' })
    window.dispatchEvent(storageEvent('kovalin:other', { presenterFontScale: 'large' }))
    expect(prefs.presenterCanvasFontPx).toBe(96)
    window.dispatchEvent(storageEvent(BIBLE_PREFERENCES_KEY, null))
    expect(prefs.presenterFontScale).toBe(defaultBiblePreferences().presenterFontScale)
  })
})
