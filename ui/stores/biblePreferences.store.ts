import { defineStore } from 'pinia'
import { computed, onScopeDispose, reactive, toRefs } from 'vue'
import { readStorage, writeStorageJson } from '@/storage'
import {
  cleanCustomBackground,
  findTranslation,
  isValidTranslationId,
  parseBiblePreferences,
  type BiblePreferences,
  type PresenterBackground,
  type PresenterFontScale,
  type ReaderFontScale,
  type ReaderLineHeight,
  type ReaderPaper,
  type SongsIntegration,
} from '@/utils/biblePreferencesRecord'
import { presenterBackgroundLook } from '@/utils/presenterBackgrounds'
import './biblePreferences.css'

export { findTranslation, translationCatalog } from '@/utils/biblePreferencesRecord'

export const BIBLE_PREFERENCES_KEY = 'kovalin:bible-preferences'
export const MOTION_BACKGROUND_CLASS = 'kovalin-motion-background'

/** Sizes on the 1920 × 1080 stage that the display and the preview both scale. */
interface PresenterSizes {
  canvasFontPx: number
  canvasRefPx: number
}

const PRESENTER_SIZES: Record<PresenterFontScale, PresenterSizes> = {
  comfortable: {
    canvasFontPx: 64,
    canvasRefPx: 28,
  },
  large: {
    canvasFontPx: 80,
    canvasRefPx: 34,
  },
  auditorium: {
    canvasFontPx: 96,
    canvasRefPx: 40,
  },
}

const PRESENTER_CANVAS_LABEL_PX = 24

export interface TranslationOption {
  label: string
  value: string
}

/** The translation code the Bible text service and native commands take. */
export const translationApiCode = (id: string): string => id.toUpperCase()

function optionFor(id: string): TranslationOption {
  const translation = findTranslation(id)
  const label = translation ? `${translation.name} (${translation.language})` : id.toUpperCase()
  return { label, value: id }
}

export const useBiblePreferencesStore = defineStore('biblePreferences', () => {
  const prefs = reactive<BiblePreferences>(
    parseBiblePreferences(readStorage(BIBLE_PREFERENCES_KEY)),
  )

  // The record is shared by every window of the app: a change made in one (the look chosen on
  // the operator's screen) reaches the others, such as an open display, at once.
  function takeOtherWindowsRecord(event: StorageEvent): void {
    if (event.key !== BIBLE_PREFERENCES_KEY) return
    Object.assign(prefs, parseBiblePreferences(event.newValue))
  }
  window.addEventListener('storage', takeOtherWindowsRecord)
  onScopeDispose(() => window.removeEventListener('storage', takeOtherWindowsRecord))

  /** Writes the whole record; false when storage refused it. */
  function persist(): boolean {
    const record: BiblePreferences = {
      ...prefs,
      installedTranslationIds: [...prefs.installedTranslationIds],
    }
    return writeStorageJson(BIBLE_PREFERENCES_KEY, record)
  }

  /** Applies one field and writes the whole record. */
  function update<K extends keyof BiblePreferences>(field: K, value: BiblePreferences[K]): void {
    prefs[field] = value
    persist()
  }

  const isInstalled = (id: string): boolean => prefs.installedTranslationIds.includes(id)

  function setDefaultTranslation(id: string): void {
    const wanted = id.toLowerCase()
    if (isInstalled(wanted)) update('defaultTranslationId', wanted)
  }

  function installTranslation(id: string): void {
    const wanted = id.toLowerCase()
    if (!isValidTranslationId(wanted) || isInstalled(wanted)) return
    update('installedTranslationIds', [...prefs.installedTranslationIds, wanted])
  }

  function removeTranslation(id: string): void {
    const wanted = id.toLowerCase()
    const removable =
      isInstalled(wanted) &&
      prefs.installedTranslationIds.length > 1 &&
      prefs.defaultTranslationId !== wanted
    if (!removable) return
    prefs.installedTranslationIds = prefs.installedTranslationIds.filter((item) => item !== wanted)
    if (prefs.parallelTranslationId === wanted) prefs.parallelTranslationId = null
    if (prefs.presenterTranslationId === wanted) prefs.presenterTranslationId = null
    persist()
  }

  function setParallelTranslation(id: string | null): void {
    if (id === null) return update('parallelTranslationId', null)
    const wanted = id.toLowerCase()
    if (isInstalled(wanted) && wanted !== prefs.defaultTranslationId) {
      update('parallelTranslationId', wanted)
    }
  }

  function setPresenterTranslation(id: string | null): void {
    if (id === null) return update('presenterTranslationId', null)
    const wanted = id.toLowerCase()
    if (isInstalled(wanted)) update('presenterTranslationId', wanted)
  }

  /**
   * Keeps a custom background only if it could be stored: an imported image can exceed the
   * storage quota, and then the previous background stays. False when nothing changed.
   */
  function setPresenterCustomBackground(text: string): boolean {
    const cleaned = cleanCustomBackground(text)
    if (cleaned === null) return false
    const previous = prefs.presenterCustomBackground
    prefs.presenterCustomBackground = cleaned
    if (persist()) return true
    prefs.presenterCustomBackground = previous
    return false
  }

  const setPresenterUseSeparate = (value: boolean) =>
    update('presenterUseSeparateTranslation', value)
  const setPresenterFontScale = (value: PresenterFontScale) => update('presenterFontScale', value)
  const setPresenterShowVerseRef = (value: boolean) => update('presenterShowVerseRef', value)
  const setPresenterBackground = (value: PresenterBackground) =>
    update('presenterBackground', value)
  const setPresenterReopenOnReturn = (value: boolean) => update('presenterReopenOnReturn', value)
  const setSongsShowCopyright = (value: boolean) => update('songsShowCopyright', value)
  const setSongsIntegration = (value: SongsIntegration) => update('songsIntegration', value)
  const setReaderFontScale = (value: ReaderFontScale) => update('readerFontScale', value)
  const setReaderLineHeight = (value: ReaderLineHeight) => update('readerLineHeight', value)
  const setReaderPaper = (value: ReaderPaper) => update('readerPaper', value)

  const installedSelectOptions = computed(() => prefs.installedTranslationIds.map(optionFor))
  const effectivePresenterTranslationId = computed(() =>
    prefs.presenterUseSeparateTranslation && prefs.presenterTranslationId
      ? prefs.presenterTranslationId
      : prefs.defaultTranslationId,
  )

  // Class names whose looks live in biblePreferences.css.
  const readerFontClass = computed(() => `kovalin-reader-font-${prefs.readerFontScale}`)
  const readerLeadingClass = computed(() => `kovalin-reader-leading-${prefs.readerLineHeight}`)
  const readerPaperClass = computed(() => `kovalin-reader-paper-${prefs.readerPaper}`)

  const presenterSizes = computed(() => PRESENTER_SIZES[prefs.presenterFontScale])
  const presenterCanvasFontPx = computed(() => presenterSizes.value.canvasFontPx)
  const presenterCanvasRefPx = computed(() => presenterSizes.value.canvasRefPx)
  const presenterCanvasLabelPx = computed(() => PRESENTER_CANVAS_LABEL_PX)
  const paintedBackground = computed(() => presenterBackgroundLook(prefs.presenterBackground))
  const presenterBackgroundCss = computed(
    () => paintedBackground.value?.css ?? prefs.presenterCustomBackground,
  )
  const presenterRootStyle = computed(() => ({ background: presenterBackgroundCss.value }))
  const presenterRootClass = computed(() =>
    paintedBackground.value?.motion === true ? MOTION_BACKGROUND_CLASS : '',
  )

  return {
    ...toRefs(prefs),
    installedSelectOptions,
    effectivePresenterTranslationId,
    readerFontClass,
    readerLeadingClass,
    readerPaperClass,
    presenterCanvasFontPx,
    presenterCanvasRefPx,
    presenterCanvasLabelPx,
    presenterBackgroundCss,
    presenterRootStyle,
    presenterRootClass,
    translationApiCode,
    setDefaultTranslation,
    installTranslation,
    removeTranslation,
    setParallelTranslation,
    setPresenterUseSeparate,
    setPresenterTranslation,
    setPresenterFontScale,
    setPresenterShowVerseRef,
    setPresenterBackground,
    setPresenterReopenOnReturn,
    setPresenterCustomBackground,
    setSongsShowCopyright,
    setSongsIntegration,
    setReaderFontScale,
    setReaderLineHeight,
    setReaderPaper,
  }
})
