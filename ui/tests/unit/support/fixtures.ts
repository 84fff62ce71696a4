import type { User } from '@/services/user'

export const memberUser: User = {
  id: '3f2b8c1e-9a4d-4e6b-8c2a-1d5e7f9a0b3c',
  email: 'ruth@example.org',
  displayName: 'Ruth',
  role: 'Member',
  churchId: null,
  isEmailVerified: true,
  isActive: true,
  createdAt: '2026-01-05T10:00:00.000Z',
}

export const adminUser: User = {
  ...memberUser,
  id: '7c9e6679-7425-40de-944b-e07fc1f90ae7',
  email: 'boaz@example.org',
  displayName: 'Boaz',
  role: 'Admin',
}
