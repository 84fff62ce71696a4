import { computed, type Ref } from 'vue'
import { stagePlacement, type StagePlacement } from '@/utils/presenterLibrary'
import { useBoxSize } from './useBoxSize'

/** Where the 1920 × 1080 stage sits in `box`, scaled to fit and centred, as the box resizes. */
export function useStagePlacement(box: Ref<HTMLElement | null>): Readonly<Ref<StagePlacement>> {
  const size = useBoxSize(box)
  return computed(() => stagePlacement(size.value.width, size.value.height))
}
