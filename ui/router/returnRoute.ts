import { readStorage, removeStorage, writeStorage } from '@/storage'
import { isPresenterDisplayLocation } from './presenterDisplay'

const RETURN_ROUTE_KEY = 'kovalin:update-return-route'

/** Only in-app paths, never a protocol-relative address or the display window's route. */
export function isAcceptableReturnRoute(path: unknown): path is string {
  return (
    typeof path === 'string' &&
    path.startsWith('/') &&
    !path.startsWith('//') &&
    !isPresenterDisplayLocation(path)
  )
}

/** Stored just before an update installs, so the restarted app reopens the same screen. */
export function rememberUpdateReturnRoute(path: string): void {
  if (isAcceptableReturnRoute(path)) writeStorage(RETURN_ROUTE_KEY, path)
}

export function forgetUpdateReturnRoute(): void {
  removeStorage(RETURN_ROUTE_KEY)
}

export function takeUpdateReturnRoute(): string | null {
  const path = readStorage(RETURN_ROUTE_KEY)
  removeStorage(RETURN_ROUTE_KEY)
  return isAcceptableReturnRoute(path) ? path : null
}
