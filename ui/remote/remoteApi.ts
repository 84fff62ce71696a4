import type { LiveStatus } from '@/utils/liveStatus'

/**
 * The phone page's only way to Kovalin: the pairing route and the control API of the server
 * that served it. The device's token travels in its HttpOnly cookie; every request is JSON.
 */
export type ApiAnswer =
  | { kind: 'ok'; status: LiveStatus | null }
  | { kind: 'unpaired' }
  | { kind: 'failed'; error: string }

export type PairAnswer =
  { kind: 'paired' } | { kind: 'refused'; error: string; retryAfter?: number }

const UNREACHABLE =
  'Kovalin cannot be reached. Check that remote control is on and that this device is on the same network.'

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null

function statusIn(body: unknown): LiveStatus | null {
  if (!isRecord(body)) return null
  if (isRecord(body.status)) return body.status as unknown as LiveStatus
  return typeof body.live === 'boolean' ? (body as unknown as LiveStatus) : null
}

async function bodyOf(response: Response): Promise<unknown> {
  try {
    return await response.json()
  } catch {
    return null
  }
}

const errorIn = (body: unknown, fallback: string): string =>
  isRecord(body) && typeof body.error === 'string' && body.error ? body.error : fallback

async function request(path: string, body?: unknown): Promise<Response | null> {
  try {
    return await fetch(path, {
      method: body === undefined ? 'GET' : 'POST',
      credentials: 'same-origin',
      cache: 'no-store',
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    })
  } catch {
    return null
  }
}

async function answerOf(response: Response | null): Promise<ApiAnswer> {
  if (response === null) return { kind: 'failed', error: UNREACHABLE }
  if (response.status === 401) return { kind: 'unpaired' }
  const body = await bodyOf(response)
  if (response.ok) return { kind: 'ok', status: statusIn(body) }
  return {
    kind: 'failed',
    error: errorIn(body, `Kovalin refused the request (${response.status}).`),
  }
}

export const fetchStatus = async (): Promise<ApiAnswer> => answerOf(await request('/api/v1/status'))

export type RemoteAction =
  | { path: 'next' | 'previous' }
  | { path: 'blank'; state: 'on' | 'off' | 'toggle' }
  | { path: 'goto'; item: number; slide: number }
  | { path: 'message'; text: string }

export async function sendAction(action: RemoteAction): Promise<ApiAnswer> {
  const { path, ...body } = action
  return answerOf(await request(`/api/v1/${path}`, body))
}

export async function pair(code: string, name: string): Promise<PairAnswer> {
  const response = await request('/pair', { code, name })
  if (response === null) return { kind: 'refused', error: UNREACHABLE }
  if (response.ok) return { kind: 'paired' }
  const body = await bodyOf(response)
  const retryAfter =
    isRecord(body) && typeof body.retryAfter === 'number' ? body.retryAfter : undefined
  return { kind: 'refused', error: errorIn(body, 'That code is not right.'), retryAfter }
}

/** The server's events address on the page's own host, ws: or wss: as the page came. */
export function eventsAddress(location: Pick<Location, 'protocol' | 'host'>): string {
  const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:'
  return `${scheme}//${location.host}/api/v1/events`
}

/** Reads one event message; the status it carries, or null for anything else. */
export function statusEvent(data: unknown): LiveStatus | null {
  if (typeof data !== 'string') return null
  let message: unknown
  try {
    message = JSON.parse(data)
  } catch {
    return null
  }
  return isRecord(message) && message.type === 'status' ? statusIn(message) : null
}
