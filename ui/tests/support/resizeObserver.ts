import { vi } from 'vitest'

/**
 * jsdom lays nothing out and has no ResizeObserver, which the presenter's stage uses to follow
 * its box; the stage's placement is tested in Chromium, so here it only needs to exist.
 */
export function standInForResizeObserver(): void {
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe() {}
      disconnect() {}
    },
  )
}
