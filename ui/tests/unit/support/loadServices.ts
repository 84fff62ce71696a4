import { vi } from 'vitest'

/** Fresh copies of the service modules, pointed at the given base address. */
export async function loadServices(baseUrl: string) {
  vi.stubEnv('VITE_API_BASE_URL', baseUrl)
  vi.resetModules()
  const [{ apiClient }, { tokenStore }, { authService }, { usersService }, authEvents] =
    await Promise.all([
      import('@/services/apiClient'),
      import('@/services/tokenStore'),
      import('@/services/auth.service'),
      import('@/services/users.service'),
      import('@/services/authEvents'),
    ])
  return { apiClient, tokenStore, authService, usersService, authEvents }
}

/** Records the auth window events raised while a test runs. */
export function recordWindowEvents(...names: string[]) {
  const seen: { type: string; detail: unknown }[] = []
  const listener = (event: Event) =>
    seen.push({ type: event.type, detail: (event as CustomEvent).detail })
  for (const name of names) window.addEventListener(name, listener)
  return {
    seen,
    stop: () => names.forEach((name) => window.removeEventListener(name, listener)),
  }
}
