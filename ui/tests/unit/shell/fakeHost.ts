import { vi } from 'vitest'

/**
 * Stands in for the WebKit script message handler the desktop host registers. It records
 * every message and answers the way the host does: a JSON string with ok/value or ok/error.
 */
export function installFakeHost(
  answer: (message: Record<string, unknown>) => unknown = () => ({ ok: true, value: null }),
) {
  const postMessage = vi.fn((message: Record<string, unknown>) =>
    Promise.resolve().then(() => {
      const reply = answer(message)
      return typeof reply === 'string' ? reply : JSON.stringify(reply)
    }),
  )
  window.webkit = { messageHandlers: { kovalin: { postMessage } } }
  return postMessage
}

export function removeFakeHost() {
  delete window.webkit
  delete window.__KOVALIN_WINDOW_LABEL__
}

/** Loads a fresh copy of the bridge so its start-up flags see the current window. */
export async function loadShell() {
  vi.resetModules()
  return import('@/shell')
}
