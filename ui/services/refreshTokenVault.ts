import { invoke, REFRESH_TOKEN_SECRET_KEY } from '@/shell'
import { readStorage, removeStorage } from '@/storage'

// Where the refresh token lives between runs: the system secret store, reached through the
// desktop host. It is never written to local storage or a plain file. When there is no
// secret store (a plain browser, or a desktop without a keyring) the token is kept in memory
// for this window's life only, and the user signs in again after a restart.

const SECRET_STORE_UNAVAILABLE = 'Secret storage is unavailable'
const MEMORY_ONLY_WARNING =
  '[auth] No protected storage for the refresh token; it is kept in memory only and you will need to sign in again after a restart.'

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error)
}

/**
 * A keyring that is there but failed to answer a read. The stored token may well be fine, so
 * the session is kept as when the service is out of reach, never ended.
 */
export class RefreshTokenReadError extends Error {
  constructor(reason: string) {
    super(`The saved sign-in could not be read from protected storage: ${reason}`)
    this.name = 'RefreshTokenReadError'
  }
}

/**
 * One window's refresh token: `protectedStoreAvailable` says whether the desktop host offers
 * the system secret store; all that is learnt later (a missing keyring, the known token) is
 * kept by the vault itself.
 */
export function createRefreshTokenVault(protectedStoreAvailable: boolean) {
  let protectedStoreUsable = protectedStoreAvailable
  let knownToken: string | null = null
  let knownTokenIsCurrent = !protectedStoreUsable
  let warnedMemoryOnly = false
  let ready: Promise<void> | null = null

  function fallBackToMemory(): void {
    protectedStoreUsable = false
    knownTokenIsCurrent = true
    if (!warnedMemoryOnly) {
      warnedMemoryOnly = true
      console.warn(MEMORY_ONLY_WARNING)
    }
  }

  /**
   * Runs a secret command; an unavailable secret service switches to memory for good. Any
   * other failure is warned about and handed to `onFailure`, which may throw.
   */
  async function withSecretStore(
    action: () => Promise<void>,
    onFailure: (reason: string) => void = () => undefined,
  ): Promise<void> {
    if (!protectedStoreUsable) return
    try {
      await action()
    } catch (error) {
      const text = errorText(error)
      if (text.startsWith(SECRET_STORE_UNAVAILABLE)) {
        fallBackToMemory()
        return
      }
      console.warn(`[auth] Protected token storage failed: ${text}`)
      onFailure(text)
    }
  }

  async function store(token: string): Promise<void> {
    knownToken = token
    await withSecretStore(async () => {
      await invoke('write_secret', { key: REFRESH_TOKEN_SECRET_KEY, value: token })
    })
  }

  /** A plain token left in local storage by an earlier version is moved once and removed. */
  async function migratePlainToken(): Promise<void> {
    if (!protectedStoreUsable) fallBackToMemory()
    const plain = readStorage(REFRESH_TOKEN_SECRET_KEY)
    if (plain === null) return
    if (plain !== '') await store(plain)
    removeStorage(REFRESH_TOKEN_SECRET_KEY)
  }

  function whenReady(): Promise<void> {
    ready ??= migratePlainToken()
    return ready
  }

  async function readRefreshToken(): Promise<string | null> {
    await whenReady()
    if (!knownTokenIsCurrent) {
      await withSecretStore(
        async () => {
          knownToken = await invoke('read_secret', { key: REFRESH_TOKEN_SECRET_KEY })
          knownTokenIsCurrent = true
        },
        (reason) => {
          throw new RefreshTokenReadError(reason)
        },
      )
    }
    return knownToken
  }

  async function writeRefreshToken(token: string): Promise<void> {
    await whenReady()
    knownTokenIsCurrent = true
    await store(token)
  }

  async function deleteRefreshToken(): Promise<void> {
    await whenReady()
    knownToken = null
    knownTokenIsCurrent = true
    await withSecretStore(async () => {
      await invoke('delete_secret', { key: REFRESH_TOKEN_SECRET_KEY })
    })
  }

  return { read: readRefreshToken, write: writeRefreshToken, delete: deleteRefreshToken }
}

export type RefreshTokenVault = ReturnType<typeof createRefreshTokenVault>
