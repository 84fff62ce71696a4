import { apiClient, renewSession } from './apiClient'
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

  /** Whether the next account registered becomes the first administrator of a fresh install. */
  async firstAccountBecomesAdmin(): Promise<boolean> {
    const answer = await apiClient.get<{ firstAccountBecomesAdmin?: unknown }>(
      '/api/auth/registration',
    )
    return answer.firstAccountBecomesAdmin === true
  },

  async login(email: string, password: string): Promise<AuthResponse> {
    return holdTokens(await apiClient.post<AuthResponse>('/api/auth/login', { email, password }))
  },

  /**
   * Signs out on the service (every device) when there is a session; the local session ends
   * either way. Answers false when the service did not confirm it, so the user can be told.
   */
  async logout(): Promise<boolean> {
    try {
      if (tokenStore.hasSession()) await apiClient.post('/api/auth/logout', {})
      return true
    } catch {
      console.warn('[auth] server logout failed; clearing local tokens anyway')
      return false
    } finally {
      await tokenStore.clear()
    }
  },

  /** Shares the client's renewal, so a restore and a 401 never spend the same token twice. */
  async refresh(): Promise<AuthResponse> {
    if (!tokenStore.hasSession()) throw new Error('No active session available')
    return renewSession()
  },

  async changePassword(currentPassword: string, newPassword: string): Promise<void> {
    await apiClient.post('/api/auth/change-password', { currentPassword, newPassword })
  },
}
