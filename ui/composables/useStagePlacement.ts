import { onBeforeUnmount, onMounted, ref, type Ref } from 'vue'
import { stagePlacement, type StagePlacement } from '@/utils/presenterLibrary'

/** Where the 1920 × 1080 stage sits in `box`, scaled to fit and centred, as the box resizes. */
export function useStagePlacement(box: Ref<HTMLElement | null>): Ref<StagePlacement> {
  const placement = ref<StagePlacement>(stagePlacement(0, 0))
  const place = () => {
    if (box.value) placement.value = stagePlacement(box.value.clientWidth, box.value.clientHeight)
  }

  let frame = 0
  const observer = new ResizeObserver(() => {
    // Many size notices in one frame cost one placement.
    cancelAnimationFrame(frame)
    frame = requestAnimationFrame(place)
  })

  onMounted(() => {
    place()
    if (box.value) observer.observe(box.value)
  })
  onBeforeUnmount(() => {
    observer.disconnect()
    cancelAnimationFrame(frame)
  })
  return placement
}
