import { currentWindowLabel, isDesktopShell, postToHost, ShellError } from './host'

export type EventHandler<T = unknown> = (payload: T, event: string) => void
export type UnlistenFn = () => void

const EVENT_NAME_PATTERN = /^[A-Za-z0-9\-/:_]+$/
const handlersByEvent = new Map<string, Set<EventHandler>>()

export function isValidEventName(name: string): boolean {
  return EVENT_NAME_PATTERN.test(name)
}

function assertEventName(name: string): void {
  if (!isValidEventName(name)) {
    throw new ShellError(
      `Invalid event name "${name}": only letters, digits, "-", "/", ":" and "_" are allowed`,
    )
  }
}

/** Registers a handler for a shell event; the returned function removes it again. */
export function listen<T = unknown>(event: string, handler: EventHandler<T>): UnlistenFn {
  assertEventName(event)
  let handlers = handlersByEvent.get(event)
  if (!handlers) {
    handlers = new Set()
    handlersByEvent.set(event, handlers)
  }
  handlers.add(handler as EventHandler)
  return () => unlisten(event, handler)
}

export function unlisten<T = unknown>(event: string, handler: EventHandler<T>): void {
  const handlers = handlersByEvent.get(event)
  if (!handlers) return
  handlers.delete(handler as EventHandler)
  if (handlers.size === 0) handlersByEvent.delete(event)
}

/** Delivers an event to this window's handlers; one failing handler does not stop the others. */
export function dispatchEvent(event: string, payload: unknown): void {
  const handlers = handlersByEvent.get(event)
  if (!handlers) return
  for (const handler of [...handlers]) {
    try {
      handler(payload, event)
    } catch (error) {
      console.error(`Handler for shell event "${event}" failed:`, error)
    }
  }
}

/**
 * Sends an event to every window (target null) or to the window with that label.
 * Outside the desktop shell there are no other windows, so it reaches this window's
 * own handlers when it is addressed to it.
 */
export async function emit(event: string, payload: unknown = null, target: string | null = null) {
  assertEventName(event)
  if (target !== null && target === '') throw new ShellError('Window label must not be empty')
  if (isDesktopShell) {
    await postToHost({ kind: 'emit', event, payload: payload ?? null, target })
    return
  }
  if (target === null || target === currentWindowLabel()) dispatchEvent(event, payload ?? null)
}
