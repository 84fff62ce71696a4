import type { RouteLocationNormalized, RouteLocationRaw, RouteMeta } from 'vue-router'
import { isAccessTokenValid } from '@/services/accessToken'
import { tokenStore } from '@/services/tokenStore'
import { useAuthStore } from '@/stores/auth.store'

type Flag = keyof Omit<RouteMeta, 'title'>

/** A route's flags are its own together with those of its parents. */
export function routeHasFlag(route: Pick<RouteLocationNormalized, 'matched'>, flag: Flag): boolean {
  return route.matched.some((record) => record.meta[flag] === true)
}

function accessTokenIsValid(): boolean {
  return isAccessTokenValid(tokenStore.getAccess())
}

/** Decides where a navigation may go; waits for a session restore when one is needed. */
export async function authGuard(to: RouteLocationNormalized): Promise<true | RouteLocationRaw> {
  if (routeHasFlag(to, 'authIsolated')) return true
  const auth = useAuthStore()
  const tokenWasValid = accessTokenIsValid()
  if ((!tokenWasValid || auth.user === null) && tokenStore.hasSession()) {
    await auth.rehydrate({ force: !tokenWasValid })
  }
  const tokenIsValid = accessTokenIsValid()
  const signedIn = auth.user !== null
  const offlinePass = routeHasFlag(to, 'offlineReady') && auth.hasOfflineSession

  if (routeHasFlag(to, 'requiresAuth') && !offlinePass && (!tokenIsValid || !signedIn)) {
    return { name: 'login', query: { redirect: to.fullPath } }
  }
  if (routeHasFlag(to, 'requiresAdmin') && auth.user?.role !== 'Admin') {
    return { name: 'dashboard' }
  }
  if (routeHasFlag(to, 'requiresGuest') && tokenIsValid && signedIn) {
    return { name: 'dashboard' }
  }
  return true
}
