import { isOffline } from '@/env'

const NETWORK_ERROR_CODES = new Set(['ERR_NETWORK', 'ECONNABORTED'])

interface ClientFailure {
  isAxiosError?: unknown
  response?: { status?: number; data?: unknown }
  request?: unknown
  code?: unknown
}

// The HTTP library marks its failures so; checked here without importing it, since it loads
// only with the first request and these checks run on every screen.
function isClientFailure(error: unknown): error is ClientFailure {
  return (
    typeof error === 'object' && error !== null && (error as ClientFailure).isAxiosError === true
  )
}

/** True when a failure means the service could not be reached (no answer, time-out, offline). */
export function isNetworkError(error: unknown): boolean {
  if (typeof error !== 'object' || error === null) return false
  const failure = error as ClientFailure
  if (failure.response) return false
  if (isOffline()) return true
  if (failure.request) return true
  return typeof failure.code === 'string' && NETWORK_ERROR_CODES.has(failure.code)
}

function responseBody(error: unknown): Record<string, unknown> | null {
  if (!isClientFailure(error)) return null
  const body: unknown = error.response?.data
  return typeof body === 'object' && body !== null && !Array.isArray(body)
    ? (body as Record<string, unknown>)
    : null
}

/** The service's own `description` text from an error body, if it sent one. */
export function serviceErrorDescription(error: unknown): string | null {
  const description = responseBody(error)?.description
  return typeof description === 'string' ? description : null
}

/** The service's `description`, else its `title`; null when the body carries neither. */
export function serviceErrorText(error: unknown): string | null {
  const title = responseBody(error)?.title
  return serviceErrorDescription(error) ?? (typeof title === 'string' ? title : null)
}

/** HTTP status of a failure that got an answer, else null. */
export function responseStatus(error: unknown): number | null {
  return isClientFailure(error) ? (error.response?.status ?? null) : null
}
