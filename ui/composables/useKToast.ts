import { storeToRefs } from 'pinia'
import { useToastsStore, type ToastAction } from '@/stores/toasts.store'

export type { Toast, ToastAction, ToastType } from '@/stores/toasts.store'

/** The window's toast messages, one call per kind; every screen shares the one queue. */
export function useKToast() {
  const store = useToastsStore()
  return {
    toasts: storeToRefs(store).toasts,
    dismiss: store.dismiss,
    success: (title: string, description?: string, action?: ToastAction) =>
      store.push('success', title, description, action),
    error: (title: string, description?: string) => store.push('error', title, description),
    info: (title: string, description?: string) => store.push('info', title, description),
    warning: (title: string, description?: string, action?: ToastAction) =>
      store.push('warning', title, description, action),
  }
}
