import { onBeforeUnmount, watch, type Ref } from 'vue'

export interface DismissOptions {
  /** Presses on these elements do not count as outside (for example the opening trigger). */
  ignore?: () => readonly (Element | null | undefined)[]
}

/**
 * Calls `onDismiss` on Escape or on a press outside `target` while `active` is true.
 * Listening starts only after the current event has finished, so the click that opened
 * a popup never closes it again.
 */
export function useDismissable(
  target: Readonly<Ref<Element | null | undefined>>,
  active: () => boolean,
  onDismiss: () => void,
  options: DismissOptions = {},
): void {
  let startTimer: ReturnType<typeof setTimeout> | null = null
  let listening = false

  function isInside(node: EventTarget | null): boolean {
    if (!(node instanceof Node)) return false
    const elements = [target.value, ...(options.ignore?.() ?? [])]
    return elements.some((element) => element?.contains(node) ?? false)
  }

  function onPointerDown(event: Event): void {
    if (!isInside(event.target)) onDismiss()
  }

  function onKeydown(event: KeyboardEvent): void {
    if (event.key === 'Escape') onDismiss()
  }

  function start(): void {
    startTimer = setTimeout(() => {
      startTimer = null
      listening = true
      document.addEventListener('pointerdown', onPointerDown, true)
      document.addEventListener('keydown', onKeydown)
    }, 0)
  }

  function stop(): void {
    if (startTimer !== null) clearTimeout(startTimer)
    startTimer = null
    if (!listening) return
    listening = false
    document.removeEventListener('pointerdown', onPointerDown, true)
    document.removeEventListener('keydown', onKeydown)
  }

  watch(
    active,
    (isActive) => {
      stop()
      if (isActive) start()
    },
    { immediate: true },
  )
  onBeforeUnmount(stop)
}
