import { computed, onScopeDispose, ref, watch } from 'vue'
import { useKToast } from '@/composables/useKToast'
import {
  adminService,
  type AdminUser,
  type AdminUserChanges,
  type AdminUserPage,
  type PlatformStats,
} from '@/services/admin.service'
import { serviceErrorText } from '@/services/serviceErrors'
import type { UserRole } from '@/services/user'
import { deletionImpactText } from '@/utils/accountDeletion'
import { ADMIN_PAGE_SIZE } from '@/utils/adminFormat'

export type AdminTab = 'overview' | 'users'

const SEARCH_QUIET_MS = 300
const RECENT_MEMBERS = 8
const COUNTING_IMPACT = 'Counting the reading plans this account created…'
const IMPACT_NOT_COUNTED =
  "Kovalin could not count the reading plans and other members' progress this deletes"

/**
 * State and operations of the administration screen, scoped to the screen that calls it: it
 * starts afresh on every visit and its search timer ends with the screen.
 */
export function useAdminConsole() {
  const toast = useKToast()

  const tab = ref<AdminTab>('overview')
  const stats = ref<PlatformStats | null>(null)
  const statsLoading = ref(true)
  const statsFailed = ref(false)
  const userPage = ref<AdminUserPage | null>(null)
  const usersLoading = ref(false)
  const usersFailed = ref(false)
  const page = ref(1)
  /** The page the shown rows belong to; `page` runs ahead of it while the next one loads. */
  const loadedPage = ref(1)
  const searchText = ref('')
  const appliedSearch = ref('')
  const roleFilter = ref<UserRole | null>(null)
  const recentMembers = ref<AdminUser[]>([])
  const selectedUser = ref<AdminUser | null>(null)
  const busyUserId = ref<string | null>(null)
  /** What deleting the account being asked about takes, in the words the dialog shows. */
  const deletionImpact = ref('')
  let impactQuestion = 0

  let searchTimer: ReturnType<typeof setTimeout> | null = null
  let pageRequest = 0
  onScopeDispose(() => {
    if (searchTimer !== null) clearTimeout(searchTimer)
  })

  async function loadStats(): Promise<void> {
    statsLoading.value = true
    try {
      stats.value = await adminService.getStats()
      statsFailed.value = false
    } catch {
      statsFailed.value = true
    } finally {
      statsLoading.value = false
    }
  }

  /**
   * Only the latest request fills the table, so a slow earlier page never replaces it. A quiet
   * load keeps the shown rows, and keeps them when it fails.
   */
  async function loadUsers(quietly = false): Promise<void> {
    const request = ++pageRequest
    const requestedPage = page.value
    usersLoading.value = !quietly
    usersFailed.value = false
    try {
      const answer = await adminService.getUsers(
        page.value,
        ADMIN_PAGE_SIZE,
        appliedSearch.value,
        roleFilter.value ?? undefined,
      )
      if (request === pageRequest) {
        userPage.value = answer
        loadedPage.value = requestedPage
      }
    } catch {
      if (request === pageRequest) usersFailed.value = !quietly
    } finally {
      if (request === pageRequest) usersLoading.value = false
    }
  }

  async function loadRecentMembers(): Promise<void> {
    try {
      recentMembers.value = (await adminService.getUsers(1, RECENT_MEMBERS)).users
    } catch {
      recentMembers.value = []
    }
  }

  watch([page, appliedSearch, roleFilter], () => {
    selectedUser.value = null
    void loadUsers()
  })

  function start(): void {
    void loadStats()
    void loadUsers()
    void loadRecentMembers()
  }

  function typeSearch(text: string): void {
    searchText.value = text
    if (searchTimer !== null) clearTimeout(searchTimer)
    searchTimer = setTimeout(() => {
      searchTimer = null
      appliedSearch.value = text
      page.value = 1
    }, SEARCH_QUIET_MS)
  }

  function chooseRole(role: UserRole | null): void {
    roleFilter.value = role === null || role === roleFilter.value ? null : role
    page.value = 1
  }

  function chooseTab(next: AdminTab): void {
    tab.value = next
    if (next === 'overview') selectedUser.value = null
  }

  function toggleSelection(user: AdminUser): void {
    selectedUser.value = selectedUser.value?.id === user.id ? null : user
  }

  const replaceById = (list: AdminUser[], user: AdminUser) =>
    list.map((entry) => (entry.id === user.id ? user : entry))

  function applyUpdated(user: AdminUser): void {
    if (userPage.value) {
      userPage.value = { ...userPage.value, users: replaceById(userPage.value.users, user) }
    }
    recentMembers.value = replaceById(recentMembers.value, user)
    if (selectedUser.value?.id === user.id) selectedUser.value = user
    void loadStats()
  }

  function applyDeleted(id: string): void {
    if (userPage.value) {
      userPage.value = {
        users: userPage.value.users.filter((user) => user.id !== id),
        total: userPage.value.total - 1,
      }
    }
    recentMembers.value = recentMembers.value.filter((user) => user.id !== id)
    if (selectedUser.value?.id === id) selectedUser.value = null
    void loadStats()
    // Later users move up into the page; a later page left empty gives way to the one before.
    if (userPage.value?.users.length === 0 && loadedPage.value > 1) {
      page.value = loadedPage.value - 1
    } else {
      void loadUsers(true)
    }
  }

  /** Runs one action for a user; a refusal reaches the administrator with the service's reason. */
  async function act<T>(id: string, failureTitle: string, action: () => Promise<T>) {
    busyUserId.value = id
    try {
      return await action()
    } catch (error) {
      toast.error(failureTitle, serviceErrorText(error) ?? 'Please try again.')
      throw error
    } finally {
      busyUserId.value = null
    }
  }

  async function updateUser(id: string, changes: AdminUserChanges): Promise<void> {
    applyUpdated(await act(id, 'Could not update user', () => adminService.updateUser(id, changes)))
  }

  async function revokeSessions(id: string): Promise<void> {
    await act(id, 'Could not revoke sessions', () => adminService.revokeSessions(id))
    await loadUsers()
    selectedUser.value = userPage.value?.users.find((user) => user.id === id) ?? null
  }

  function resetPassword(id: string): Promise<string> {
    return act(id, 'Could not reset password', () => adminService.resetPassword(id))
  }

  async function deleteUser(id: string): Promise<void> {
    await act(id, 'Could not delete account', () => adminService.deleteUser(id))
    applyDeleted(id)
  }

  const total = computed(() => userPage.value?.total ?? null)

  /**
   * Asks the service how much deleting `userId` takes (the plans it created and other members'
   * progress in them); a later question, or null when the dialog closes, makes the answer moot.
   */
  async function countDeletionImpact(userId: string | null): Promise<void> {
    const question = ++impactQuestion
    if (userId === null) return
    deletionImpact.value = COUNTING_IMPACT
    try {
      const text = deletionImpactText(await adminService.getDeletionImpact(userId))
      if (question === impactQuestion) deletionImpact.value = text
    } catch (error) {
      if (question !== impactQuestion) return
      const reason = serviceErrorText(error) ?? 'the service did not answer.'
      deletionImpact.value = `${IMPACT_NOT_COUNTED}: ${reason}`
    }
  }

  return {
    tab,
    deletionImpact,
    countDeletionImpact,
    stats,
    statsLoading,
    statsFailed,
    userPage,
    usersLoading,
    usersFailed,
    page,
    loadedPage,
    searchText,
    roleFilter,
    recentMembers,
    selectedUser,
    busyUserId,
    total,
    start,
    typeSearch,
    chooseRole,
    chooseTab,
    toggleSelection,
    updateUser,
    revokeSessions,
    resetPassword,
    deleteUser,
  }
}
