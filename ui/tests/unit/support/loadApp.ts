import { vi } from 'vitest'

/**
 * Fresh copies of the stores, router and services, on a fresh Pinia, with the service
 * address pointed at a loopback test server.
 */
export async function loadApp(baseUrl: string, hash = '') {
  vi.stubEnv('VITE_API_BASE_URL', baseUrl)
  vi.resetModules()
  // The router reads the address when it is created.
  window.history.replaceState(null, '', `/${hash}`)
  const { createPinia, setActivePinia } = await import('pinia')
  const pinia = createPinia()
  setActivePinia(pinia)
  const [authModule, { router }, { sessionNavigation }, { tokenStore }, cache] = await Promise.all([
    import('@/stores/auth.store'),
    import('@/router'),
    import('@/rootSession'),
    import('@/services/tokenStore'),
    import('@/stores/offlineUserCache'),
  ])
  const auth = authModule.useAuthStore()
  return { pinia, auth, router, session: sessionNavigation(auth, router), tokenStore, cache }
}

export function setOnline(online: boolean) {
  vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(online)
}
