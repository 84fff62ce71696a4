import { apiClient } from './apiClient'
import type { User } from './user'

export const usersService = {
  updateProfile(displayName: string): Promise<User> {
    return apiClient.put<User>('/api/users/me', { displayName })
  },
}
