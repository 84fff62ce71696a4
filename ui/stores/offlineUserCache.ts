import { USER_ROLES, type User, type UserRole } from '@/services/user'
import { readStorageJson, removeStorage, writeStorageJson } from '@/storage'

export const OFFLINE_USER_KEY = 'kovalin:offline-user'
const SCHEMA_VERSION = 1
const UUID_PATTERN = /^[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i

type UnknownRecord = Record<string, unknown>

function isPlainObject(value: unknown): value is UnknownRecord {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function isUuid(value: unknown): value is string {
  return typeof value === 'string' && UUID_PATTERN.test(value)
}

function isRole(value: unknown): value is UserRole {
  return (USER_ROLES as readonly unknown[]).includes(value)
}

/** Rebuilds a trusted user from stored fields, or null when the record does not pass. */
export function parseCachedUserRecord(value: unknown): User | null {
  if (!isPlainObject(value)) return null
  const { id, email, displayName, createdAt, role, isActive, churchId, isEmailVerified } = value
  if (!isUuid(id) || !isRole(role) || isActive === false) return null
  if (typeof email !== 'string' || typeof displayName !== 'string') return null
  if (typeof createdAt !== 'string') return null
  return {
    id,
    email,
    displayName,
    role,
    churchId: isUuid(churchId) ? churchId : null,
    isEmailVerified: isEmailVerified === true,
    isActive: true,
    createdAt,
  }
}

/** Accepts the current cache form and the older bare user record. */
export function parseOfflineUserCache(value: unknown): User | null {
  if (!isPlainObject(value)) return null
  if (!('user' in value)) return parseCachedUserRecord(value)
  if (value.schemaVersion !== SCHEMA_VERSION || typeof value.cachedAt !== 'string') return null
  return parseCachedUserRecord(value.user)
}

export function readOfflineUser(): User | null {
  return readStorageJson<User | null>(OFFLINE_USER_KEY, null, parseOfflineUserCache)
}

export function writeOfflineUser(user: User): void {
  writeStorageJson(OFFLINE_USER_KEY, {
    schemaVersion: SCHEMA_VERSION,
    cachedAt: new Date().toISOString(),
    user,
  })
}

export function forgetOfflineUser(): void {
  removeStorage(OFFLINE_USER_KEY)
}
