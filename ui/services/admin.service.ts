import { apiClient } from './apiClient'
import type { User, UserRole } from './user'

export interface AdminUser extends User {
  lastLoginAt: string | null
  sessionVersion: number
}

export interface PlatformStats {
  totalUsers: number
  activeUsers: number
  adminUsers: number
  totalChurches: number
  totalNotes: number
  totalPlans: number
  totalCommunityPosts: number
}

/** What deleting an account takes with it beyond its own data, as the service counts it. */
export interface DeletionImpact {
  ownedPlans: number
  otherMembers: number
}

export interface AdminUserPage {
  users: AdminUser[]
  total: number
}

export type AdminUserChanges = { role: UserRole } | { isActive: boolean }

const userPath = (id: string) => `/api/admin/users/${encodeURIComponent(id)}`

export const adminService = {
  getUsers(page = 1, pageSize = 20, search?: string, role?: UserRole): Promise<AdminUserPage> {
    const trimmed = search?.trim() ?? ''
    return apiClient.get<AdminUserPage>('/api/admin/users', {
      page,
      pageSize,
      ...(trimmed === '' ? {} : { search: trimmed }),
      ...(role ? { role } : {}),
    })
  },

  getStats(): Promise<PlatformStats> {
    return apiClient.get<PlatformStats>('/api/admin/stats')
  },

  updateUser(id: string, changes: AdminUserChanges): Promise<AdminUser> {
    return apiClient.patch<AdminUser>(userPath(id), changes)
  },

  /** The reading plans deleting the account takes, and how many other members' progress. */
  getDeletionImpact(id: string): Promise<DeletionImpact> {
    return apiClient.get<DeletionImpact>(`${userPath(id)}/deletion-impact`)
  },

  async deleteUser(id: string): Promise<void> {
    await apiClient.delete(userPath(id))
  },

  async resetPassword(id: string): Promise<string> {
    const answer = await apiClient.post<{ temporaryPassword: string }>(
      `${userPath(id)}/reset-password`,
    )
    return answer.temporaryPassword
  },

  async revokeSessions(id: string): Promise<void> {
    await apiClient.post(`${userPath(id)}/revoke-sessions`)
  },
}
