import type { RouteLocationNormalizedLoaded, Router } from 'vue-router'
import { routeHasFlag } from './router/guard'
import { takeUpdateReturnRoute } from './router/returnRoute'
import {
  SESSION_EXPIRED_EVENT,
  SESSION_REFRESHED_EVENT,
  type SessionRefreshedDetail,
} from './services/authEvents'
import type { useAuthStore } from './stores/auth.store'

type AuthStore = ReturnType<typeof useAuthStore>

/** The display window and other isolated routes never touch the session. */
export function isIsolatedWindow(route: RouteLocationNormalizedLoaded, hash: string): boolean {
  const path = hash.replace(/^#/, '')
  return (
    routeHasFlag(route, 'authIsolated') ||
    path === '/presenter-display' ||
    path.startsWith('/presenter-display?')
  )
}

/** Before the first navigation settles the router reports "/", so fall back to the hash. */
function openedPath(route: RouteLocationNormalizedLoaded, hash: string): string {
  if (route.matched.length > 0) return route.fullPath
  return hash.replace(/^#/, '') || '/'
}

/** Restores the session, reopening the screen an update restart asked for. */
export async function restoreSession(auth: AuthStore, router: Router, hash: string): Promise<void> {
  const returnRoute = takeUpdateReturnRoute()
  const route = router.currentRoute.value
  if (returnRoute !== null && returnRoute !== openedPath(route, hash)) {
    await auth.rehydrate()
    await router.replace(returnRoute)
    return
  }
  await auth.rehydrate()
}

/** Follows the client's session events; the returned function stops listening. */
export function listenForSessionEvents(auth: AuthStore): () => void {
  const onExpired = () => void auth.handleSessionExpired()
  const onRefreshed = (event: Event) => {
    const detail = (event as CustomEvent<Partial<SessionRefreshedDetail> | null>).detail
    if (detail?.user) auth.acceptRefreshedSession(detail.user)
  }
  window.addEventListener(SESSION_EXPIRED_EVENT, onExpired)
  window.addEventListener(SESSION_REFRESHED_EVENT, onRefreshed)
  return () => {
    window.removeEventListener(SESSION_EXPIRED_EVENT, onExpired)
    window.removeEventListener(SESSION_REFRESHED_EVENT, onRefreshed)
  }
}
