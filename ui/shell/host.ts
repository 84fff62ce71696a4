/** What the desktop host injects into every window before the page runs. */
interface KovalinMessageHandler {
  postMessage(message: HostMessage): Promise<unknown>
}

declare global {
  interface Window {
    webkit?: {
      messageHandlers?: {
        kovalin?: Partial<KovalinMessageHandler>
        /** Only while the host measures its start-up. */
        kovalinFirstScreen?: { postMessage(mark: null): void }
      }
    }
    __KOVALIN_WINDOW_LABEL__?: unknown
  }
}

export type HostMessage =
  | { kind: 'invoke'; cmd: string; args: Record<string, unknown> }
  | { kind: 'emit'; event: string; payload: unknown; target: string | null }
  | ({ kind: 'window'; op: string } & Record<string, unknown>)

/** Error text of a failed command or of the bridge itself, as the host gave it. */
export class ShellError extends Error {
  override name = 'ShellError'
}

const DEFAULT_WINDOW_LABEL = 'main'

function hostHandler(): KovalinMessageHandler | undefined {
  if (typeof window === 'undefined') return undefined
  const handler = window.webkit?.messageHandlers?.kovalin
  return typeof handler?.postMessage === 'function' ? (handler as KovalinMessageHandler) : undefined
}

/** True exactly when the page runs inside the desktop window; fixed when the document starts. */
export const isDesktopShell: boolean = hostHandler() !== undefined

/** The label of the window this document runs in ("main" outside the desktop shell). */
export function currentWindowLabel(): string {
  if (typeof window === 'undefined') return DEFAULT_WINDOW_LABEL
  const label = window.__KOVALIN_WINDOW_LABEL__
  return typeof label === 'string' && label !== '' ? label : DEFAULT_WINDOW_LABEL
}

function parseReply(raw: unknown): unknown {
  let reply: unknown = raw
  if (typeof raw === 'string') {
    try {
      reply = JSON.parse(raw)
    } catch {
      throw new ShellError('The desktop shell sent a reply that is not JSON')
    }
  }
  if (
    typeof reply !== 'object' ||
    reply === null ||
    typeof (reply as { ok?: unknown }).ok !== 'boolean'
  ) {
    throw new ShellError('The desktop shell sent a malformed reply')
  }
  const record = reply as { ok: boolean; value?: unknown; error?: unknown }
  if (record.ok) return record.value ?? null
  throw new ShellError(
    typeof record.error === 'string' ? record.error : 'Unknown desktop shell error',
  )
}

function bridgeFailureText(reason: unknown): string {
  if (reason instanceof Error && reason.message) return reason.message
  if (typeof reason === 'string' && reason) return reason
  return 'The desktop shell bridge failed'
}

/**
 * Tells a host that measures its start-up that the first screen is shown; the host quits on it.
 * Without such a host this does nothing.
 */
export function markFirstScreen(): void {
  if (typeof window === 'undefined') return
  window.webkit?.messageHandlers?.kovalinFirstScreen?.postMessage(null)
}

/** Sends one message to the host and resolves with its value or rejects with its error text. */
export async function postToHost(message: HostMessage): Promise<unknown> {
  const handler = hostHandler()
  if (!handler) throw new ShellError('Not running inside the Kovalin desktop shell')
  let raw: unknown
  try {
    raw = await handler.postMessage(message)
  } catch (reason) {
    throw new ShellError(bridgeFailureText(reason))
  }
  return parseReply(raw)
}
