import { vi } from 'vitest'

type CommandHandler = (args: Record<string, unknown>) => unknown

/**
 * Stands in for the desktop host's message handler with one scripted handler per command.
 * A handler may return a promise to hold the reply back; a throw becomes the host's error text.
 */
export function installScriptedHost(handlers: Record<string, CommandHandler>) {
  const invoked: string[] = []
  const postMessage = vi.fn(async (message: { kind: string; cmd?: string; args?: unknown }) => {
    const cmd = message.cmd ?? ''
    invoked.push(cmd)
    const handler = handlers[cmd]
    if (!handler) return JSON.stringify({ ok: false, error: `Unknown command ${cmd}` })
    try {
      const value = await handler((message.args ?? {}) as Record<string, unknown>)
      return JSON.stringify({ ok: true, value: value ?? null })
    } catch (error) {
      return JSON.stringify({ ok: false, error: (error as Error).message })
    }
  })
  window.webkit = { messageHandlers: { kovalin: { postMessage } } }
  return { invoked }
}

export function removeScriptedHost(): void {
  delete window.webkit
}

/** Sends a message down the event channel a command was given, as the host does. */
export function sendOnChannel(channel: unknown, message: unknown): void {
  const id = (channel as { __kovalinChannel: number }).__kovalinChannel
  window.__kovalinShell?.dispatchChannel(id, message)
}

export function deferred<T>() {
  let resolve!: (value: T) => void
  let reject!: (reason: unknown) => void
  const promise = new Promise<T>((res, rej) => {
    resolve = res
    reject = rej
  })
  return { promise, resolve, reject }
}
