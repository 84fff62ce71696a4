import { computed, type ComputedRef } from 'vue'
import { useBiblePreferencesStore } from '@/stores/biblePreferences.store'

/**
 * How a presenter slide draws its text on the 1920 × 1080 stage, in stage pixels: the text's
 * chosen size (it shrinks from there to fit), and whether a verse shows its reference.
 */
export interface SlideLook {
  textPx: number
  referencePx: number
  labelPx: number
  showReference: boolean
}

/** The chosen presenter look, the same for the display and the operator's preview. */
export function usePresenterSlideLook(): ComputedRef<SlideLook> {
  const prefs = useBiblePreferencesStore()
  return computed(() => ({
    textPx: prefs.presenterCanvasFontPx,
    referencePx: prefs.presenterCanvasRefPx,
    labelPx: prefs.presenterCanvasLabelPx,
    showReference: prefs.presenterShowVerseRef,
  }))
}
