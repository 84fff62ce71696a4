import type {
  LocationQueryValue,
  RouteLocationNormalizedLoaded,
  RouteLocationRaw,
  Router,
} from 'vue-router'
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

const DASHBOARD: RouteLocationRaw = { name: 'dashboard' }

function signInNotice(reason: string): RouteLocationRaw {
  return { name: 'login', query: { reason } }
}

/** Where to go after sign-in: only same-app paths, never another origin ("//host"). */
export function sanitizeRedirect(
  redirect: LocationQueryValue | LocationQueryValue[] | undefined,
): RouteLocationRaw {
  if (typeof redirect !== 'string' || !redirect.startsWith('/') || redirect.startsWith('//')) {
    return DASHBOARD
  }
  return redirect
}

/** The session operations screens start, each followed by the screen it leads to. */
export function sessionNavigation(auth: AuthStore, router: Router) {
  async function login(email: string, password: string, redirect?: LocationQueryValue) {
    await auth.login(email, password)
    await router.push(sanitizeRedirect(redirect))
  }
  async function register(email: string, password: string, displayName: string) {
    await auth.register(email, password, displayName)
    await router.push(DASHBOARD)
  }
  /** When the service could not confirm it, sign-in says other devices may remain. */
  async function logout() {
    const confirmed = await auth.logout()
    await router.push(confirmed ? { name: 'login' } : signInNotice('sign-out-unconfirmed'))
  }
  async function leaveAfterPasswordChange() {
    await auth.endAfterPasswordChange()
    await router.push(signInNotice('password-changed'))
  }
  async function expire() {
    if (await auth.expireSession()) await router.push(signInNotice('session-expired'))
  }
  return { login, register, logout, leaveAfterPasswordChange, expire }
}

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
  const { expire } = sessionNavigation(auth, router)
  const onExpired = () => {
    if (!isolated()) void expire()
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
