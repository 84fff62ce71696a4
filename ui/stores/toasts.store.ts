import { defineStore } from 'pinia'
import { computed, ref } from 'vue'

export type ToastType = 'success' | 'error' | 'info' | 'warning'

/** A button in the toast, such as Undo; the toast closes when it is used. */
export interface ToastAction {
  label: string
  run: () => void
}

export interface Toast {
  id: number
  type: ToastType
  title: string
  description?: string
  action?: ToastAction
}

const TOAST_DURATION_MS = 3000

/** The window's toast queue: one visible at a time for three seconds, the rest wait. */
export const useToastsStore = defineStore('toasts', () => {
  const queue = ref<Toast[]>([])
  const visibleId = ref<number | null>(null)
  let lastId = 0
  let timer: ReturnType<typeof setTimeout> | null = null

  const toasts = computed(() => queue.value.filter((toast) => toast.id === visibleId.value))

  function cancelTimer(): void {
    if (timer !== null) clearTimeout(timer)
    timer = null
  }

  function showNext(): void {
    const next = queue.value[0]
    visibleId.value = next?.id ?? null
    if (next) timer = setTimeout(() => dismiss(next.id), TOAST_DURATION_MS)
  }

  function dismiss(id: number): void {
    const wasVisible = visibleId.value === id
    queue.value = queue.value.filter((toast) => toast.id !== id)
    if (!wasVisible) return
    cancelTimer()
    showNext()
  }

  function push(
    type: ToastType,
    title: string,
    description?: string,
    action?: ToastAction,
  ): number {
    lastId += 1
    const toast: Toast = {
      id: lastId,
      type,
      title,
      ...(description ? { description } : {}),
      ...(action ? { action } : {}),
    }
    queue.value = [...queue.value, toast]
    if (visibleId.value === null) showNext()
    return toast.id
  }

  return { toasts, dismiss, push }
})
