export const USER_ROLES = ['Member', 'Presenter', 'Pastor', 'Admin'] as const
export type UserRole = (typeof USER_ROLES)[number]

export interface User {
  id: string
  email: string
  displayName: string
  role: UserRole
  churchId: string | null
  isEmailVerified: boolean
  isActive: boolean
  createdAt: string
}

/** What login, registration and renewal answer; `user` may be absent on renewal. */
export interface AuthResponse {
  accessToken: string
  refreshToken?: string | null
  user?: User | null
}
