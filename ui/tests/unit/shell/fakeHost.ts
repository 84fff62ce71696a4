import { vi } from 'vitest'

/** A message the page posts to the desktop host. */
export type HostMessage = Record<string, unknown>
/** The host's reply to one message, before it is sent as JSON. */
export type HostAnswer = { ok: true; value: unknown } | { ok: false; error: string }

/**
 * Stands in for the WebKit script message handler the desktop host registers. It records
 * every message and answers the way the host does: a JSON string with ok/value or ok/error.
 * An answer may be a promise, to hold the reply back while the test plays out what happens
 * meanwhile.
 */
export function installFakeHost(
  answer: (message: HostMessage) => unknown = () => ({ ok: true, value: null }),
) {
  const postMessage = vi.fn((message: HostMessage) =>
    Promise.resolve()
      .then(() => answer(message))
      .then((reply) => (typeof reply === 'string' ? reply : JSON.stringify(reply))),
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
