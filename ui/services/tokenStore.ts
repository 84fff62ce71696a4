import { readStorage, removeStorage, writeStorage } from '@/storage'
import { deleteRefreshToken, readRefreshToken, writeRefreshToken } from './refreshTokenVault'

const SESSION_MARKER_KEY = 'kovalin:session'
const LEGACY_KEYS = ['kovalin:access_token', 'kovalin:refresh_token'] as const

// The access token lives in this window's memory only and is empty at every start.
let accessToken: string | null = null

function removeLegacyKeys(): void {
  for (const key of LEGACY_KEYS) removeStorage(key)
}

export const tokenStore = {
  getAccess(): string | null {
    return accessToken
  },

  getRefresh(): Promise<string | null> {
    return readRefreshToken()
  },

  hasSession(): boolean {
    return readStorage(SESSION_MARKER_KEY) === '1'
  },

  /** Holds a new token pair; an empty or missing refresh token keeps the stored one. */
  async set(access: string, refresh?: string | null): Promise<void> {
    accessToken = access
    writeStorage(SESSION_MARKER_KEY, '1')
    removeLegacyKeys()
    if (refresh) await writeRefreshToken(refresh)
  },

  async clear(): Promise<void> {
    accessToken = null
    removeStorage(SESSION_MARKER_KEY)
    removeLegacyKeys()
    await deleteRefreshToken()
  },
}

export type TokenStore = typeof tokenStore
