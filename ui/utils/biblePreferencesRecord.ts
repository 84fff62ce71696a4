/** The Bible and presentation preferences of this device, as stored and validated. */
import {
  PRESENTER_BACKGROUND_LOOKS,
  type PaintedPresenterBackground,
} from '@/utils/presenterBackgrounds'

export interface TranslationInfo {
  id: string
  name: string
  language: string
  notes?: string
}

export const translationCatalog: readonly TranslationInfo[] = [
  { id: 'kjv', name: 'King James Version', language: 'English' },
  { id: 'web', name: 'World English Bible', language: 'English', notes: 'Public domain' },
  { id: 'asv', name: 'American Standard Version (1901)', language: 'English' },
  { id: 'bbe', name: 'Bible in Basic English', language: 'English' },
  { id: 'darby', name: 'Darby Translation', language: 'English' },
  { id: 'ylt', name: "Young's Literal Translation", language: 'English' },
  { id: 'oeb-us', name: 'Open English Bible (US)', language: 'English' },
  { id: 'clementine', name: 'Clementine Latin Vulgate', language: 'Latin' },
]

export function findTranslation(id: string): TranslationInfo | undefined {
  const wanted = id.toLowerCase()
  return translationCatalog.find((translation) => translation.id === wanted)
}

export const isValidTranslationId = (id: string): boolean => findTranslation(id) !== undefined

export const PRESENTER_FONT_SCALES = ['comfortable', 'large', 'auditorium'] as const
export const PRESENTER_BACKGROUNDS: readonly PresenterBackground[] = [
  ...PRESENTER_BACKGROUND_LOOKS.map((look) => look.id),
  'custom',
]
export const SONGS_INTEGRATIONS = ['none', 'planning_center', 'song_select', 'openlp'] as const
export const READER_FONT_SCALES = ['s', 'm', 'l'] as const
export const READER_LINE_HEIGHTS = ['compact', 'normal', 'relaxed'] as const
export const READER_PAPERS = ['white', 'sepia', 'muted'] as const

export type PresenterFontScale = (typeof PRESENTER_FONT_SCALES)[number]
export type PresenterBackground = PaintedPresenterBackground | 'custom'
export type SongsIntegration = (typeof SONGS_INTEGRATIONS)[number]
export type ReaderFontScale = (typeof READER_FONT_SCALES)[number]
export type ReaderLineHeight = (typeof READER_LINE_HEIGHTS)[number]
export type ReaderPaper = (typeof READER_PAPERS)[number]

export const CUSTOM_BACKGROUND_MAX_LENGTH = 4_000_000

export interface BiblePreferences {
  defaultTranslationId: string
  installedTranslationIds: string[]
  parallelTranslationId: string | null
  presenterUseSeparateTranslation: boolean
  presenterTranslationId: string | null
  presenterFontScale: PresenterFontScale
  presenterShowVerseRef: boolean
  presenterBackground: PresenterBackground
  presenterCustomBackground: string
  /** Re-open the display when the monitor it was lost with comes back. */
  presenterReopenOnReturn: boolean
  songsShowCopyright: boolean
  songsIntegration: SongsIntegration
  readerFontScale: ReaderFontScale
  readerLineHeight: ReaderLineHeight
  readerPaper: ReaderPaper
}

const DEFAULT_INSTALLED = ['kjv', 'web']

export function defaultBiblePreferences(): BiblePreferences {
  return {
    defaultTranslationId: 'kjv',
    installedTranslationIds: [...DEFAULT_INSTALLED],
    parallelTranslationId: null,
    presenterUseSeparateTranslation: false,
    presenterTranslationId: null,
    presenterFontScale: 'comfortable',
    presenterShowVerseRef: true,
    presenterBackground: 'black',
    presenterCustomBackground: 'linear-gradient(135deg, #111827 0%, #334155 58%, #0f766e 100%)',
    presenterReopenOnReturn: true,
    songsShowCopyright: true,
    songsIntegration: 'none',
    readerFontScale: 'm',
    readerLineHeight: 'normal',
    readerPaper: 'white',
  }
}

/** Trimmed and cut to the allowed length; null when nothing is left. */
export function cleanCustomBackground(value: unknown): string | null {
  if (typeof value !== 'string') return null
  const trimmed = value.trim()
  return trimmed ? trimmed.slice(0, CUSTOM_BACKGROUND_MAX_LENGTH) : null
}

function oneOf<T extends string>(allowed: readonly T[], value: unknown, fallback: T): T {
  return allowed.find((candidate) => candidate === value) ?? fallback
}

const lowerText = (value: unknown): string => String(value).toLowerCase()
const isAbsent = (value: unknown): boolean => value === undefined || value === null

function parseInstalled(value: unknown): string[] {
  if (!Array.isArray(value)) return [...DEFAULT_INSTALLED]
  const ids = [...new Set(value.map(lowerText).filter(isValidTranslationId))]
  return ids.length > 0 ? ids : [...DEFAULT_INSTALLED]
}

function parseOptionalInstalledId(value: unknown, installed: string[]): string | null {
  if (isAbsent(value)) return null
  const id = lowerText(value)
  return installed.includes(id) ? id : null
}

function fromStored(stored: Record<string, unknown>): BiblePreferences {
  const defaults = defaultBiblePreferences()
  const installed = parseInstalled(stored.installedTranslationIds)
  const storedDefault = isAbsent(stored.defaultTranslationId)
    ? defaults.defaultTranslationId
    : lowerText(stored.defaultTranslationId)
  const defaultId = installed.includes(storedDefault) ? storedDefault : installed[0]!
  const parallel = parseOptionalInstalledId(stored.parallelTranslationId, installed)
  return {
    defaultTranslationId: defaultId,
    installedTranslationIds: installed,
    parallelTranslationId: parallel === defaultId ? null : parallel,
    presenterUseSeparateTranslation: Boolean(stored.presenterUseSeparateTranslation),
    presenterTranslationId: parseOptionalInstalledId(stored.presenterTranslationId, installed),
    presenterFontScale: oneOf(
      PRESENTER_FONT_SCALES,
      stored.presenterFontScale,
      defaults.presenterFontScale,
    ),
    presenterShowVerseRef: stored.presenterShowVerseRef !== false,
    presenterBackground: oneOf(
      PRESENTER_BACKGROUNDS,
      stored.presenterBackground,
      defaults.presenterBackground,
    ),
    presenterCustomBackground:
      cleanCustomBackground(stored.presenterCustomBackground) ?? defaults.presenterCustomBackground,
    presenterReopenOnReturn: stored.presenterReopenOnReturn !== false,
    songsShowCopyright: stored.songsShowCopyright !== false,
    songsIntegration: oneOf(SONGS_INTEGRATIONS, stored.songsIntegration, defaults.songsIntegration),
    readerFontScale: oneOf(READER_FONT_SCALES, stored.readerFontScale, defaults.readerFontScale),
    readerLineHeight: oneOf(
      READER_LINE_HEIGHTS,
      stored.readerLineHeight,
      defaults.readerLineHeight,
    ),
    readerPaper: oneOf(READER_PAPERS, stored.readerPaper, defaults.readerPaper),
  }
}

/** Reads a stored record field by field; anything unreadable gives the defaults. */
export function parseBiblePreferences(text: string | null): BiblePreferences {
  if (!text) return defaultBiblePreferences()
  try {
    const stored: unknown = JSON.parse(text)
    if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) {
      return defaultBiblePreferences()
    }
    return fromStored(stored as Record<string, unknown>)
  } catch {
    return defaultBiblePreferences()
  }
}
