// Accounts the tests share: plain data with a type-only import, so the Node-side browser
// tests can load this module as well as the unit tests.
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
