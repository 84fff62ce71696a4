import { storeToRefs } from 'pinia'
import { readonly } from 'vue'
import { useRouter } from 'vue-router'
import { sessionNavigation } from '@/rootSession'
import { useAuthStore } from '@/stores/auth.store'

/** The auth store as screens see it: read-only state and the sign-in operations. */
export function useAuth() {
  const store = useAuthStore()
  const { login, logout, register, leaveAfterPasswordChange } = sessionNavigation(
    store,
    useRouter(),
  )
  const { user, isAuthenticated, isAdmin, isLoading, error, firstAccountBecomesAdmin } =
    storeToRefs(store)
  return {
    user: readonly(user),
    isAuthenticated: readonly(isAuthenticated),
    isAdmin: readonly(isAdmin),
    isLoading: readonly(isLoading),
    error: readonly(error),
    firstAccountBecomesAdmin: readonly(firstAccountBecomesAdmin),
    login,
    logout,
    register,
    leaveAfterPasswordChange,
    checkFirstAccount: store.checkFirstAccount,
    clearError: store.clearError,
  }
}
