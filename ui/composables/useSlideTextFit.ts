import { onBeforeUnmount, onMounted, ref, watch, type Ref, type WatchSource } from 'vue'
import { fitTextSize } from '@/utils/slideFit'

/**
 * The text size at which a slide's text box holds all its content: measured on the box (its
 * content overflows when its scroll height passes its own height), again whenever `sources`
 * change, the box is replaced, or a font finishes loading and changes the letters' widths.
 */
export function useSlideTextFit(
  box: Ref<HTMLElement | null>,
  chosenPx: () => number,
  sources: WatchSource[],
): Ref<number> {
  const fittedPx = ref(chosenPx())

  function fit(): void {
    const element = box.value
    if (element === null) {
      fittedPx.value = chosenPx()
      return
    }
    const fits = (px: number): boolean => {
      element.style.setProperty('--slide-text-size', `${px}px`)
      return element.scrollHeight <= element.clientHeight
    }
    fittedPx.value = fitTextSize(chosenPx(), fits)
    element.style.setProperty('--slide-text-size', `${fittedPx.value}px`)
  }

  watch([box, chosenPx, ...sources], fit, { flush: 'post' })
  onMounted(() => {
    fit()
    document.fonts?.addEventListener('loadingdone', fit)
  })
  onBeforeUnmount(() => document.fonts?.removeEventListener('loadingdone', fit))
  return fittedPx
}
