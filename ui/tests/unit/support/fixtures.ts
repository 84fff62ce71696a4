import type { User } from '@/services/user'
import { memberUser } from '../../support/users'

export { memberUser }

export const adminUser: User = {
  ...memberUser,
  id: '7c9e6679-7425-40de-944b-e07fc1f90ae7',
  email: 'boaz@example.org',
  displayName: 'Boaz',
  role: 'Admin',
}
