import { computed, type ComputedRef } from 'vue'
import { useBiblePreferencesStore } from '@/stores/biblePreferences.store'

/** How a presenter slide draws its text: CSS sizes and whether a verse shows its reference. */
export interface SlideLook {
  textSize: string
  referenceSize: string
  /** Only the fixed 1920 × 1080 canvas sizes a song's section label. */
  labelSize?: string
  showReference: boolean
}

/** The chosen presenter look, for the display (`display`) or the operator's 1920 × 1080 canvas. */
export function usePresenterSlideLook(mode: 'display' | 'canvas'): ComputedRef<SlideLook> {
  const prefs = useBiblePreferencesStore()
  return computed(() =>
    mode === 'canvas'
      ? {
          textSize: `${prefs.presenterCanvasFontPx}px`,
          referenceSize: `${prefs.presenterCanvasRefPx}px`,
          labelSize: `${prefs.presenterCanvasLabelPx}px`,
          showReference: prefs.presenterShowVerseRef,
        }
      : {
          textSize: prefs.presenterVerseFontSize,
          referenceSize: prefs.presenterRefFontSize,
          showReference: prefs.presenterShowVerseRef,
        },
  )
}
