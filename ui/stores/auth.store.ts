import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { isOffline } from '@/env'
import { isAccessTokenValid } from '@/services/accessToken'
import { authService } from '@/services/auth.service'
import { collaborationHub } from '@/services/collaborationHub'
import { RefreshTokenReadError } from '@/services/refreshTokenVault'
import { isNetworkError, responseStatus, serviceErrorDescription } from '@/services/serviceErrors'
import { tokenStore } from '@/services/tokenStore'
import { usersService } from '@/services/users.service'
import type { AuthResponse, User } from '@/services/user'
import { ActionFailure, actionFailure } from '@/utils/actionFailure'
import { liveRef } from '@/utils/liveRef'
import { useVerseAnnotationsStore } from './verseAnnotations.store'
import { forgetOfflineUser, readOfflineUser, writeOfflineUser } from './offlineUserCache'
import { useSignOutResets } from './signOutResets.store'

const PROFILE_NOT_SAVED = 'Please try again.'
const PASSWORD_NOT_CHANGED = 'Could not update password. Please try again.'

export function authFailureText(error: unknown): string {
  const description = serviceErrorDescription(error)
  if (description !== null) return description
  if (error instanceof Error && error.message) return error.message
  return 'An unexpected error occurred.'
}

function isUnreachableOrServerFailure(error: unknown): boolean {
  return isNetworkError(error) || (responseStatus(error) ?? 0) >= 500
}

function userOf(answer: AuthResponse): User {
  if (typeof answer.user !== 'object' || answer.user === null) {
    throw new Error('The service did not send the signed-in user.')
  }
  return answer.user
}

export const useAuthStore = defineStore('auth', () => {
  const user = ref<User | null>(null)
  const isLoading = ref(false)
  const error = ref<string | null>(null)
  const isOfflineSession = ref(false)
  const firstAccountBecomesAdmin = ref(false)
  let pendingRestore: Promise<void> | null = null

  const hasValidAccessToken = liveRef(() => isAccessTokenValid(tokenStore.getAccess()))
  const isAuthenticated = liveRef(
    () => user.value !== null && (isOfflineSession.value || hasValidAccessToken.value),
  )
  const hasOfflineSession = computed(() => user.value !== null && isOfflineSession.value)
  const isAdmin = computed(() => user.value?.role === 'Admin')

  function accept(record: User, offline: boolean): void {
    user.value = record
    isOfflineSession.value = offline
    writeOfflineUser(record)
    useVerseAnnotationsStore().useScope(record.id)
  }

  async function reset(): Promise<void> {
    user.value = null
    isOfflineSession.value = false
    forgetOfflineUser()
    await tokenStore.clear()
    void collaborationHub.disconnect()
    useSignOutResets().resetAll()
    const annotations = useVerseAnnotationsStore()
    annotations.reset()
    annotations.useScope(null)
  }

  function restoreOfflineUser(): boolean {
    if (!tokenStore.hasSession()) return false
    const cached = readOfflineUser()
    if (!cached) return false
    accept(cached, true)
    return true
  }

  /** Keeps the known or cached user signed in without the service; false when there is none. */
  function stayOffline(): boolean {
    if (!user.value) return restoreOfflineUser()
    accept(user.value, true)
    return true
  }

  async function restore(): Promise<void> {
    if (isOffline()) {
      stayOffline()
      return
    }
    try {
      accept(userOf(await authService.refresh()), false)
    } catch (failure) {
      // An unreadable keyring says nothing about the session: keep its token for a later try.
      if (failure instanceof RefreshTokenReadError) stayOffline()
      else if (!isUnreachableOrServerFailure(failure) || !stayOffline()) await reset()
    }
  }

  function rehydrate(options: { force?: boolean } = {}): Promise<void> {
    if (pendingRestore) return pendingRestore
    if (!tokenStore.hasSession() || (user.value !== null && !options.force)) {
      return Promise.resolve()
    }
    pendingRestore = restore().finally(() => {
      pendingRestore = null
    })
    return pendingRestore
  }

  // Where each operation leads is the root session's to decide: the store never navigates.
  async function signIn(request: () => Promise<AuthResponse>): Promise<void> {
    isLoading.value = true
    error.value = null
    try {
      accept(userOf(await request()), false)
    } catch (failure) {
      error.value = authFailureText(failure)
      throw failure
    } finally {
      isLoading.value = false
    }
  }

  function register(email: string, password: string, displayName: string): Promise<void> {
    return signIn(() => authService.register(email, password, displayName))
  }

  function login(email: string, password: string): Promise<void> {
    return signIn(() => authService.login(email, password))
  }

  /** A fresh sign-in or registration screen starts without an earlier screen's failure. */
  function clearError(): void {
    error.value = null
  }

  /** Signs out; resolves false when the service could not confirm it for other devices. */
  async function logout(): Promise<boolean> {
    const confirmed = await authService.logout().catch(() => false)
    await reset()
    return confirmed
  }

  /**
   * After a password change the service has already ended every session, this one included:
   * a service sign-out would only be refused, so only the local session ends.
   */
  function endAfterPasswordChange(): Promise<void> {
    return reset()
  }

  function updateUser(changes: Partial<User>): void {
    if (!user.value) return
    user.value = { ...user.value, ...changes }
    writeOfflineUser(user.value)
  }

  /** Renames the signed-in user; a failure rejects with the text the user reads. */
  async function updateProfile(displayName: string): Promise<void> {
    try {
      const updated = await usersService.updateProfile(displayName)
      updateUser({ displayName: updated.displayName })
    } catch (failure) {
      throw actionFailure(failure, PROFILE_NOT_SAVED)
    }
  }

  /** Only the service's own explanation is shown; a bare refusal title says less than the hint. */
  async function changePassword(currentPassword: string, newPassword: string): Promise<void> {
    try {
      await authService.changePassword(currentPassword, newPassword)
    } catch (failure) {
      throw new ActionFailure(serviceErrorDescription(failure) ?? PASSWORD_NOT_CHANGED, failure)
    }
  }

  function acceptRefreshedSession(record: User): void {
    accept(record, false)
  }

  /**
   * Asks the service whether registering now makes the first administrator. Only a hint for the
   * registration screen: when the service cannot say, registering shows the failure itself.
   */
  async function checkFirstAccount(): Promise<void> {
    try {
      firstAccountBecomesAdmin.value = await authService.firstAccountBecomesAdmin()
    } catch {
      firstAccountBecomesAdmin.value = false
    }
  }

  /** Ends an expired session unless a cached user can stay offline; true when it ended. */
  async function expireSession(): Promise<boolean> {
    if (isOffline() && restoreOfflineUser()) return false
    await reset()
    return true
  }

  return {
    user,
    isLoading,
    error,
    isOfflineSession,
    hasValidAccessToken,
    isAuthenticated,
    hasOfflineSession,
    isAdmin,
    firstAccountBecomesAdmin,
    checkFirstAccount,
    register,
    login,
    clearError,
    logout,
    endAfterPasswordChange,
    updateUser,
    updateProfile,
    changePassword,
    acceptRefreshedSession,
    expireSession,
    rehydrate,
    restoreOfflineUser,
  }
})
