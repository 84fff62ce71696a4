import { onBeforeUnmount, onMounted, ref, type Ref } from 'vue'

export interface BoxSize {
  width: number
  height: number
}

/** The box's inner size, kept up to date as it resizes; 0 × 0 until it is mounted. */
export function useBoxSize(box: Ref<HTMLElement | null>): Ref<BoxSize> {
  const size = ref<BoxSize>({ width: 0, height: 0 })
  const measure = () => {
    if (box.value) size.value = { width: box.value.clientWidth, height: box.value.clientHeight }
  }

  let frame = 0
  const observer = new ResizeObserver(() => {
    // Many size notices in one frame cost one measurement.
    cancelAnimationFrame(frame)
    frame = requestAnimationFrame(measure)
  })

  onMounted(() => {
    measure()
    if (box.value) observer.observe(box.value)
  })
  onBeforeUnmount(() => {
    observer.disconnect()
    cancelAnimationFrame(frame)
  })
  return size
}
