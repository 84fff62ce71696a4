import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { effectScope, type EffectScope } from 'vue'
import type { AdminUser } from '@/services/admin.service'
import { memberUser } from '../../support/users'
import { loadApp } from '../support/loadApp'
import {
  startLoopbackServer,
  type LoopbackServer,
  type RouteAnswer,
} from '../support/loopbackServer'

let server: LoopbackServer
let scope: EffectScope

const adminUser = (id: string, displayName: string): AdminUser => ({
  ...memberUser,
  id,
  displayName,
  email: `${id}@example.org`,
  lastLoginAt: null,
  sessionVersion: 1,
})

const page = [adminUser('a', 'Ruth'), adminUser('b', 'Boaz')]

async function loadConsole() {
  await loadApp(server.url)
  const [{ useAdminConsole }, { useKToast }] = await Promise.all([
    import('@/composables/useAdminConsole'),
    import('@/composables/useKToast'),
  ])
  scope = effectScope()
  const admin = scope.run(useAdminConsole)
  if (!admin) throw new Error('The console did not start')
  return { admin, toasts: useKToast().toasts }
}

const listQueries = () =>
  server
    .requestsTo('GET', '/api/admin/users')
    .map((request) => new URL(request.path, server.url).searchParams.toString())

beforeEach(async () => {
  localStorage.clear()
  server = await startLoopbackServer()
  server.route('GET', '/api/admin/users', () => ({ status: 200, body: { users: page, total: 2 } }))
  server.route('GET', '/api/admin/stats', () => ({ status: 200, body: { totalUsers: 2 } }))
})

afterEach(async () => {
  scope?.stop()
  await server.close()
})

describe('the administration console', () => {
  it('sends one search for a burst of keystrokes, for page 1', async () => {
    const { admin } = await loadConsole()
    admin.start()
    await expect.poll(() => admin.userPage.value?.total).toBe(2)
    admin.page.value = 2
    await expect.poll(() => listQueries()).toContain('page=2&pageSize=25')
    for (const text of ['R', 'Ru', 'Ruth ']) admin.typeSearch(text)
    await expect
      .poll(() => listQueries().filter((query) => query.includes('search')))
      .toEqual(['page=1&pageSize=25&search=Ruth'])
    expect(admin.searchText.value).toBe('Ruth ')
  })

  it('a role chip clicked twice, or All, returns to every role', async () => {
    const { admin } = await loadConsole()
    admin.start()
    admin.chooseRole('Pastor')
    await expect.poll(() => listQueries()).toContain('page=1&pageSize=25&role=Pastor')
    admin.chooseRole('Pastor')
    expect(admin.roleFilter.value).toBeNull()
    admin.chooseRole('Admin')
    admin.chooseRole(null)
    expect(admin.roleFilter.value).toBeNull()
  })

  it('deleting removes the user from the page and lowers the total', async () => {
    server.route('DELETE', '/api/admin/users/a', () => ({ status: 204 }))
    const { admin } = await loadConsole()
    admin.start()
    await expect.poll(() => admin.userPage.value?.total).toBe(2)
    admin.toggleSelection(page[0] as AdminUser)
    await admin.deleteUser('a')
    expect(admin.userPage.value).toEqual({ users: [page[1]], total: 1 })
    expect(admin.selectedUser.value).toBeNull()
    expect(admin.recentMembers.value.map((user) => user.id)).toEqual(['b'])
  })

  it('deleting the only user of a later page shows the page before it', async () => {
    const onPage = (number: number) => (number === 2 ? [page[1]] : Array(25).fill(page[0]))
    server.route('GET', '/api/admin/users', (request) => {
      const number = Number(new URL(request.path, server.url).searchParams.get('page'))
      return { status: 200, body: { users: onPage(number), total: 26 } }
    })
    server.route('DELETE', '/api/admin/users/b', () => ({ status: 204 }))
    const { admin } = await loadConsole()
    admin.start()
    admin.page.value = 2
    await expect.poll(() => admin.loadedPage.value).toBe(2)
    await admin.deleteUser('b')
    await expect.poll(() => admin.loadedPage.value).toBe(1)
    expect(admin.page.value).toBe(1)
    expect(admin.userPage.value?.users).toHaveLength(25)
  })

  it('deleting from a full page brings the next user up into it, without a loading row', async () => {
    let deleted = false
    server.route('GET', '/api/admin/users', () => ({
      status: 200,
      body: deleted
        ? { users: [page[1], adminUser('c', 'Obed')], total: 2 }
        : { users: page, total: 3 },
    }))
    server.route('DELETE', '/api/admin/users/a', () => {
      deleted = true
      return { status: 204 }
    })
    const { admin } = await loadConsole()
    admin.start()
    await expect.poll(() => admin.userPage.value?.total).toBe(3)
    await admin.deleteUser('a')
    expect(admin.usersLoading.value).toBe(false)
    await expect.poll(() => admin.userPage.value?.users.map((user) => user.id)).toEqual(['b', 'c'])
  })

  it("shows a refusal's description in a toast and changes nothing", async () => {
    server.route('PATCH', '/api/admin/users/a', () => ({
      status: 409,
      body: { title: 'Conflict', description: 'The last active administrator cannot be demoted.' },
    }))
    const { admin, toasts } = await loadConsole()
    admin.start()
    await expect.poll(() => admin.userPage.value?.total).toBe(2)
    await expect(admin.updateUser('a', { role: 'Member' })).rejects.toThrow()
    expect(toasts.value).toMatchObject([
      {
        type: 'error',
        title: 'Could not update user',
        description: 'The last active administrator cannot be demoted.',
      },
    ])
    expect(admin.userPage.value?.users).toEqual(page)
    expect(admin.busyUserId.value).toBeNull()
  })

  it.each<[string, RouteAnswer, string]>([
    [
      'the count',
      { status: 200, body: { ownedPlans: 2, otherMembers: 1 } },
      'The 2 reading plans this account created go too, with the progress of 1 other member in them.',
    ],
    [
      "the service's reason it could not count",
      { status: 404, body: { title: 'Not Found', description: 'User not found.' } },
      "Kovalin could not count the reading plans and other members' progress this deletes: User not found.",
    ],
  ])('says what a deletion takes from %s', async (_case, answer, text) => {
    server.route('GET', '/api/admin/users/a/deletion-impact', () => answer)
    const { admin } = await loadConsole()
    await admin.countDeletionImpact('a')
    expect(admin.deletionImpact.value).toBe(text)
  })

  it('keeps no answer to a question the dialog no longer asks', async () => {
    let answer!: (reply: RouteAnswer) => void
    server.route(
      'GET',
      '/api/admin/users/a/deletion-impact',
      () => new Promise<RouteAnswer>((resolve) => (answer = resolve)),
    )
    const { admin } = await loadConsole()
    const counting = admin.countDeletionImpact('a')
    await expect
      .poll(() => server.requestsTo('GET', '/api/admin/users/a/deletion-impact'))
      .toHaveLength(1)
    expect(admin.deletionImpact.value).toBe('Counting the reading plans this account created…')
    void admin.countDeletionImpact(null)
    answer({ status: 200, body: { ownedPlans: 0, otherMembers: 0 } })
    await counting
    expect(admin.deletionImpact.value).toBe('Counting the reading plans this account created…')
  })
})
