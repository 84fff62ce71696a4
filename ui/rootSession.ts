import type { RouteLocationNormalizedLoaded, Router } from 'vue-router'
import { routeHasFlag } from './router/guard'
import { isPresenterDisplayLocation } from './router/presenterDisplay'
import { takeUpdateReturnRoute } from './router/returnRoute'
import {
  SESSION_EXPIRED_EVENT,
  SESSION_REFRESHED_EVENT,
  type SessionRefreshedDetail,
} from './services/authEvents'
import type { useAuthStore } from './stores/auth.store'

type AuthStore = ReturnType<typeof useAuthStore>

/** Isolated windows (the display window, the download page) never touch the session. */
export function isIsolatedWindow(route: RouteLocationNormalizedLoaded, hash: string): boolean {
  return isPresenterDisplayLocation(hash) || routeHasFlag(route, 'authIsolated')
}

/**
 * Restores the session once the first route is known, reopening the screen an update
 * restart asked for. The guard may already have restored it; then this does nothing more.
 */
export async function startSession(auth: AuthStore, router: Router, hash: string): Promise<void> {
  // A failed first navigation is the router's to report; the session restore goes on.
  await router.isReady().catch(() => undefined)
  if (isIsolatedWindow(router.currentRoute.value, hash)) return
  const returnRoute = takeUpdateReturnRoute()
  await auth.rehydrate()
  if (returnRoute !== null && returnRoute !== router.currentRoute.value.fullPath) {
    await router.replace(returnRoute)
  }
}

/** Follows the service client's session events; the returned function stops listening. */
export function listenForSessionEvents(auth: AuthStore, router: Router, hash: string): () => void {
  const isolated = () => isIsolatedWindow(router.currentRoute.value, hash)
  const onExpired = () => {
    if (!isolated()) void auth.handleSessionExpired()
  }
  const onRefreshed = (event: Event) => {
    const detail = (event as CustomEvent<Partial<SessionRefreshedDetail> | null>).detail
    if (!isolated() && detail?.user) auth.acceptRefreshedSession(detail.user)
  }
  window.addEventListener(SESSION_EXPIRED_EVENT, onExpired)
  window.addEventListener(SESSION_REFRESHED_EVENT, onRefreshed)
  return () => {
    window.removeEventListener(SESSION_EXPIRED_EVENT, onExpired)
    window.removeEventListener(SESSION_REFRESHED_EVENT, onRefreshed)
  }
}
