import { describe, expect, it } from 'vitest'
import { parseOfflineUserCache } from '@/stores/offlineUserCache'
import { memberUser } from '../support/fixtures'

const CHURCH = '0b8e7c2a-1f3d-4a5b-9c6d-7e8f9a0b1c2d'
const UPPER_ID = memberUser.id.toUpperCase()
const cached = (user: unknown, extra: Record<string, unknown> = {}) => ({
  schemaVersion: 1,
  cachedAt: '2026-12-01T09:00:00.000Z',
  user,
  ...extra,
})
const withFields = (fields: Record<string, unknown>) => cached({ ...memberUser, ...fields })

describe('offline-user cache validation', () => {
  it.each([
    ['the current form', cached(memberUser), memberUser],
    ['a bare user record (older form)', memberUser, memberUser],
    ['schemaVersion 2', cached(memberUser, { schemaVersion: 2 }), null],
    ['schemaVersion "1"', cached(memberUser, { schemaVersion: '1' }), null],
    ['cachedAt missing', cached(memberUser, { cachedAt: undefined }), null],
    ['an array', [memberUser], null],
    ['null', null, null],
    ['a user that is null', cached(null), null],
    ['a malformed id', withFields({ id: 'user-1' }), null],
    ['a UUID of version 0', withFields({ id: '3f2b8c1e-9a4d-0e6b-8c2a-1d5e7f9a0b3c' }), null],
    ['an upper-case UUID', withFields({ id: UPPER_ID }), { ...memberUser, id: UPPER_ID }],
    ['role "Owner"', withFields({ role: 'Owner' }), null],
    ['role "admin" in lower case', withFields({ role: 'admin' }), null],
    ['isActive false', withFields({ isActive: false }), null],
    ['isActive missing', withFields({ isActive: undefined }), memberUser],
    ['email missing', withFields({ email: undefined }), null],
    ['createdAt a number', withFields({ createdAt: 1 }), null],
    ['churchId "abc"', withFields({ churchId: 'abc' }), { ...memberUser, churchId: null }],
    ['churchId a UUID', withFields({ churchId: CHURCH }), { ...memberUser, churchId: CHURCH }],
    [
      'isEmailVerified "yes"',
      withFields({ isEmailVerified: 'yes' }),
      { ...memberUser, isEmailVerified: false },
    ],
  ])('%s', (_case, stored, expected) => {
    expect(parseOfflineUserCache(stored)).toEqual(expected)
  })

  it('drops fields that are not part of the user record', () => {
    expect(parseOfflineUserCache(withFields({ token: 'secret' }))).toEqual(memberUser)
  })
})
