import { customRef, type Ref } from 'vue'

/**
 * A read-only ref that recomputes on every read. For values that depend on something
 * outside Vue's reactivity (the clock, the in-memory access token), where a cached
 * computed would go stale. Reactive values read inside are still tracked by the reader.
 */
export function liveRef<T>(read: () => T): Readonly<Ref<T>> {
  return customRef<T>(() => ({
    get: read,
    set: () => {
      throw new Error('liveRef is read-only')
    },
  }))
}
