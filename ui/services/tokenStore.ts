import { isDesktopShell } from '@/shell'
import { readStorage, removeStorage, writeStorage } from '@/storage'
import { createRefreshTokenVault, type RefreshTokenVault } from './refreshTokenVault'

const SESSION_MARKER_KEY = 'kovalin:session'
const LEGACY_KEYS = ['kovalin:access_token', 'kovalin:refresh_token'] as const

function removeLegacyKeys(): void {
  for (const key of LEGACY_KEYS) removeStorage(key)
}

/** A window's token pair: the access token in memory only, the refresh token in `vault`. */
export function createTokenStore(vault: RefreshTokenVault) {
  // Empty at every start: the access token is never stored.
  let accessToken: string | null = null

  return {
    getAccess(): string | null {
      return accessToken
    },

    getRefresh(): Promise<string | null> {
      return vault.read()
    },

    hasSession(): boolean {
      return readStorage(SESSION_MARKER_KEY) === '1'
    },

    /** Holds a new token pair; an empty or missing refresh token keeps the stored one. */
    async set(access: string, refresh?: string | null): Promise<void> {
      accessToken = access
      writeStorage(SESSION_MARKER_KEY, '1')
      removeLegacyKeys()
      if (refresh) await vault.write(refresh)
    },

    async clear(): Promise<void> {
      accessToken = null
      removeStorage(SESSION_MARKER_KEY)
      removeLegacyKeys()
      await vault.delete()
    },
  }
}

export const tokenStore = createTokenStore(createRefreshTokenVault(isDesktopShell))
