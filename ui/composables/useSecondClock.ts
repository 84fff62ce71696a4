import { onScopeDispose, ref } from 'vue'

/** The current moment, moved on at the start of every second for as long as its owner lives. */
export function useSecondClock() {
  const now = ref(new Date())
  let timer: ReturnType<typeof setTimeout> | null = null

  // Each tick waits for the next whole second, so the clock and the time since the start turn
  // over together and never drift from the wall clock.
  function scheduleTick(): void {
    timer = setTimeout(
      () => {
        now.value = new Date()
        scheduleTick()
      },
      1000 - (Date.now() % 1000),
    )
  }

  scheduleTick()
  onScopeDispose(() => {
    if (timer !== null) clearTimeout(timer)
  })
  return now
}
