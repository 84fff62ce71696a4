import { apiClient } from './apiClient'
import { tokenStore } from './tokenStore'
import type { AuthResponse } from './user'

async function holdTokens(answer: AuthResponse): Promise<AuthResponse> {
  await tokenStore.set(answer.accessToken, answer.refreshToken)
  return answer
}

export const authService = {
  async register(email: string, password: string, displayName: string): Promise<AuthResponse> {
    return holdTokens(
      await apiClient.post<AuthResponse>('/api/auth/register', { email, password, displayName }),
    )
  },

  async login(email: string, password: string): Promise<AuthResponse> {
    return holdTokens(await apiClient.post<AuthResponse>('/api/auth/login', { email, password }))
  },

  /** Signs out on the service when there is a session; the local session ends either way. */
  async logout(): Promise<void> {
    try {
      if (tokenStore.hasSession()) await apiClient.post('/api/auth/logout', {})
    } catch {
      console.warn('[auth] server logout failed; clearing local tokens anyway')
    } finally {
      await tokenStore.clear()
    }
  },

  async refresh(): Promise<AuthResponse> {
    if (!tokenStore.hasSession()) throw new Error('No active session available')
    const refreshToken = await tokenStore.getRefresh()
    return holdTokens(await apiClient.post<AuthResponse>('/api/auth/refresh', { refreshToken }))
  },

  async changePassword(currentPassword: string, newPassword: string): Promise<void> {
    await apiClient.post('/api/auth/change-password', { currentPassword, newPassword })
  },
}
