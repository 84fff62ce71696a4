import { onScopeDispose, ref } from 'vue'
import { startOfTomorrow } from 'date-fns'

/**
 * The current moment, moved on at each local midnight while the screen stays open, so a
 * screen left open overnight shows the new day's date.
 */
export function useToday(clock: () => Date = () => new Date()) {
  const today = ref(clock())
  let timer: ReturnType<typeof setTimeout> | null = null

  function scheduleRollover(): void {
    // Recomputed at every rollover: midnights are calendar days apart, not 24-hour steps.
    const wait = Math.max(startOfTomorrow().getTime() - clock().getTime(), 0)
    timer = setTimeout(() => {
      today.value = clock()
      scheduleRollover()
    }, wait + 1)
  }

  scheduleRollover()
  onScopeDispose(() => {
    if (timer !== null) clearTimeout(timer)
  })
  return today
}
