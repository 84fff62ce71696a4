import { beforeAll, describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { newAccount, pointUiAt, type TestAccount } from './accountService'
import { expectLanding, openScreen, signIn } from './screens'
import { useTestBedWithAdmin } from './testBed'
import { RELEASE_VERSION } from '../../utils/releaseVersion'

const ADMIN: TestAccount = {
  email: 'shepherd@example.org',
  password: 'Overseer2026',
  displayName: 'Administrator',
}

const bed = useTestBedWithAdmin(ADMIN)

interface ApiSession {
  accessToken: string
  refreshToken: string
  user: { id: string; displayName: string; role: string }
}

/** One call straight to the service, as another device or the test's own check would make it. */
async function api(
  method: string,
  path: string,
  { token, body }: { token?: string; body?: unknown } = {},
): Promise<{ status: number; body: unknown }> {
  const response = await fetch(`${bed.service.baseUrl}${path}`, {
    method,
    headers: {
      ...(body === undefined ? {} : { 'content-type': 'application/json' }),
      ...(token === undefined ? {} : { authorization: `Bearer ${token}` }),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  const text = await response.text()
  return { status: response.status, body: text === '' ? undefined : JSON.parse(text) }
}

async function apiSignIn(account: Pick<TestAccount, 'email' | 'password'>) {
  const reply = await api('POST', '/api/auth/login', {
    body: { email: account.email, password: account.password },
  })
  const description = (reply.body as { description?: string } | undefined)?.description
  return { status: reply.status, session: reply.body as ApiSession, description }
}

async function refreshStatus(refreshToken: string): Promise<number> {
  return (await api('POST', '/api/auth/refresh', { body: { refreshToken } })).status
}

/** Signs in through the sign-in screen and lands on `hash`. */
async function openSignedIn(account: TestAccount, hash: string) {
  const opened = await openScreen(bed.harness, bed.service, `#/login?redirect=${hash.slice(1)}`)
  await signIn(opened.page, account)
  await expectLanding(opened.page, hash)
  return opened
}

async function openSecurity(account: TestAccount) {
  const opened = await openSignedIn(account, '#/settings')
  await opened.page.getByRole('button', { name: 'Security' }).click()
  return opened
}

async function fillPasswordForm(page: Page, current: string, next: string) {
  await page.getByPlaceholder('Current password').fill(current)
  await page.getByPlaceholder('New password (min. 8 characters)').fill(next)
  await page.getByPlaceholder('Confirm new password').fill(next)
  await page.getByRole('button', { name: 'Update password' }).click()
}

describe('settings against the account service', () => {
  it('saves a trimmed display name, which the sidebar chip and the service then show', async () => {
    const account = newAccount()
    await bed.service.register(account)
    const { page, context, pageErrors } = await openSignedIn(account, '#/settings')
    await page.getByLabel('Display name').fill('   Ruth of Moab  ')
    await page.getByRole('button', { name: 'Save changes' }).click()
    await page.getByRole('button', { name: 'Account menu for Ruth of Moab' }).waitFor()
    expect(await page.getByLabel('Display name').inputValue()).toBe('Ruth of Moab')
    const { session } = await apiSignIn(account)
    expect(session.user.displayName).toBe('Ruth of Moab')
    expect(pageErrors).toEqual([])
    await context.close()
  })

  it("shows the service's reason for a wrong current password and keeps what was typed", async () => {
    const account = newAccount()
    await bed.service.register(account)
    const { page, context } = await openSecurity(account)
    await fillPasswordForm(page, 'Not-the-password-1', 'Gleaning2027')
    await expect
      .poll(() => page.getByRole('alert').textContent())
      .toBe('Current password is incorrect.')
    expect(await page.getByPlaceholder('Current password').inputValue()).toBe('Not-the-password-1')
    expect(await page.getByPlaceholder('Confirm new password').inputValue()).toBe('Gleaning2027')
    expect((await apiSignIn(account)).status).toBe(200)
    await context.close()
  })

  it("a valid change lands on sign-in with a notice, and another device's sign-in is ended", async () => {
    const account = newAccount()
    await bed.service.register(account)
    const otherDevice = (await apiSignIn(account)).session
    const { page, context } = await openSecurity(account)
    await fillPasswordForm(page, account.password, 'Gleaning2027')
    await expectLanding(page, '#/login?reason=password-changed')
    await page
      .getByText('Your password was changed. Please sign in with your new password.')
      .waitFor()
    expect(await refreshStatus(otherDevice.refreshToken)).toBe(401)
    await signIn(page, { ...account, password: 'Gleaning2027' })
    await expectLanding(page, '#/')
    await context.close()
  })

  it('"Sign out everywhere" ends another device\'s sessions, renewals included', async () => {
    const account = newAccount()
    await bed.service.register(account)
    const otherDevice = (await apiSignIn(account)).session
    const { page, context } = await openSecurity(account)
    await page.getByRole('button', { name: 'Sign out', exact: true }).click()
    await expectLanding(page, '#/login')
    // An expired access token would be renewed: the renewal must be refused as well.
    expect(await refreshStatus(otherDevice.refreshToken)).toBe(401)
    const me = await api('GET', '/api/users/me', { token: otherDevice.accessToken })
    expect(me.status).toBe(401)
    await context.close()
  })
})

describe('administration against the account service', () => {
  const SEEDED = 'Seeded Elder'
  const seeded: TestAccount[] = []

  beforeAll(async () => {
    for (let index = 1; index <= 51; index++) {
      const account = newAccount(`${SEEDED} ${String(index).padStart(2, '0')}`)
      await bed.service.register(account)
      seeded.push(account)
    }
  }, 120000)

  const accountNamed = (name: string) => {
    const account = seeded.find((entry) => entry.displayName === name)
    if (!account) throw new Error(`No seeded account named ${name}`)
    return account
  }

  async function openUsers(search: string) {
    const opened = await openSignedIn(ADMIN, '#/admin')
    const { page } = opened
    await page.getByRole('tab', { name: /Users/ }).click()
    await page.getByPlaceholder('Search by name or email…').fill(search)
    return opened
  }

  const summary = (page: Page) => page.getByText(/^Showing /)

  async function selectRow(page: Page, name: string) {
    await page.getByRole('row', { name: new RegExp(name) }).click()
    await page.getByText('User Details').waitFor()
  }

  it('pages 51 users, and changes a role, deactivates, resets a password and deletes', async () => {
    const { page, context, pageErrors } = await openUsers(SEEDED)
    await expect.poll(() => summary(page).textContent()).toBe('Showing 1–25 of 51')
    const next = page.getByRole('button', { name: 'Next' })
    await next.click()
    await expect.poll(() => summary(page).textContent()).toBe('Showing 26–50 of 51')
    await next.click()
    await expect.poll(() => summary(page).textContent()).toBe('Showing 51–51 of 51')
    expect(await next.isDisabled()).toBe(true)
    const rows = page.getByRole('row').filter({ hasText: SEEDED })
    expect(await rows.count()).toBe(1)

    const lastName = (await rows.first().locator('.admin-users__name').textContent()) ?? ''
    await selectRow(page, lastName)
    await page.getByLabel('Role', { exact: true }).selectOption('Pastor')
    await expect.poll(() => rows.first().textContent()).toContain('Pastor')
    const promoted = (await apiSignIn(accountNamed(lastName))).session
    expect(promoted.user.role).toBe('Pastor')

    await page.getByRole('button', { name: 'Prev' }).click()
    await expect.poll(() => summary(page).textContent()).toBe('Showing 26–50 of 51')
    await selectRow(page, `${SEEDED} 02`)
    await page.getByRole('button', { name: 'Deactivate Account' }).click()
    await page.getByText('Deactivate this user?').waitFor()
    await page.getByRole('button', { name: 'Deactivate', exact: true }).click()
    await page.getByRole('button', { name: 'Activate Account', exact: true }).waitFor()
    const refused = await apiSignIn(accountNamed(`${SEEDED} 02`))
    expect(refused.status).toBe(403)
    expect(refused.description).toBe('This account has been deactivated. Contact an administrator.')

    await selectRow(page, `${SEEDED} 03`)
    await page.getByRole('button', { name: 'Reset Password' }).click()
    const temporary = page.getByTestId('temporary-password')
    await temporary.waitFor()
    const password = (await temporary.textContent()) ?? ''
    const withTemporary = await apiSignIn({ ...accountNamed(`${SEEDED} 03`), password })
    expect(withTemporary.status).toBe(200)
    await page.getByRole('button', { name: 'Done' }).click()
    // Gone from the page, not merely hidden: it is never shown again.
    await temporary.waitFor({ state: 'detached' })

    await selectRow(page, `${SEEDED} 04`)
    await page.getByRole('button', { name: 'Delete Account' }).click()
    const dialog = page.getByRole('dialog', { name: 'Delete Account' })
    const confirm = dialog.getByRole('button', { name: 'Delete Account' })
    await dialog.getByPlaceholder('delete').fill('Delete')
    expect(await confirm.isDisabled()).toBe(true)
    await dialog.getByPlaceholder('delete').fill('delete')
    await confirm.click()
    await expect.poll(() => summary(page).textContent()).toBe('Showing 26–50 of 50')
    expect((await apiSignIn(accountNamed(`${SEEDED} 04`))).status).toBe(401)
    expect(pageErrors).toEqual([])
    await context.close()
  })

  it("shows the service's refusal in a toast and leaves the row as it was", async () => {
    const { page, context } = await openUsers(`${SEEDED} 10`)
    await expect.poll(() => summary(page).textContent()).toBe('Showing 1–1 of 1')
    await selectRow(page, `${SEEDED} 10`)
    const admin = (await apiSignIn(ADMIN)).session
    const target = (await apiSignIn(accountNamed(`${SEEDED} 10`))).session
    await api('DELETE', `/api/admin/users/${target.user.id}`, { token: admin.accessToken })
    await page.getByRole('button', { name: 'Deactivate Account' }).click()
    await page.getByRole('button', { name: 'Deactivate', exact: true }).click()
    const toast = page.getByRole('alert').filter({ hasText: 'Could not update user' })
    await expect.poll(() => toast.textContent()).toContain('No user with this id.')
    expect(await page.getByRole('button', { name: 'Deactivate Account' }).isEnabled()).toBe(true)
    await context.close()
  })

  it('offers no destructive action on the administrator’s own row', async () => {
    const { page, context } = await openUsers(ADMIN.email)
    await expect.poll(() => summary(page).textContent()).toBe('Showing 1–1 of 1')
    await selectRow(page, ADMIN.displayName)
    await page.getByText('This is your own account.', { exact: false }).waitFor()
    for (const action of [
      'Deactivate Account',
      'Revoke Active Sessions',
      'Reset Password',
      'Delete Account',
    ]) {
      expect(await page.getByRole('button', { name: action }).count()).toBe(0)
    }
    expect(await page.getByLabel('Role', { exact: true }).isDisabled()).toBe(true)
    await context.close()
  })
})

describe('download page', () => {
  it('opens without touching the session and links the one release version safely', async () => {
    // Listening from the context's start: a restore would be the page's very first request.
    const context = await bed.harness.browser.newContext()
    await context.addInitScript(() => window.localStorage.setItem('kovalin:session', '1'))
    await pointUiAt(context, bed.service)
    const serviceRequests: string[] = []
    context.on('request', (request) => {
      if (request.url().startsWith(bed.service.baseUrl)) serviceRequests.push(request.url())
    })
    const page = await context.newPage()
    await page.goto(`${bed.harness.baseUrl}/index.html#/download/desktop`)
    await page.getByRole('heading', { name: 'Kovalin Desktop' }).waitFor()
    await page.getByText(`Beta — version ${RELEASE_VERSION}`).waitFor()
    const installers = await page
      .locator(
        ['.dmg', '.exe', '.msi', '.deb', '.tar.gz'].map((type) => `a[href$="${type}"]`).join(', '),
      )
      .evaluateAll((links) => links.map((link) => link.getAttribute('href') ?? ''))
    expect(installers).toHaveLength(6)
    const stems = [
      `Kovalin_${RELEASE_VERSION}_`,
      `kovalin_${RELEASE_VERSION}_`,
      `kovalin-${RELEASE_VERSION}-`,
    ]
    for (const href of installers)
      expect(
        stems.some((stem) => href.includes(stem)),
        href,
      ).toBe(true)
    const outward = await page
      .locator('a[target="_blank"]')
      .evaluateAll((links) =>
        links.map((link) => [
          link.textContent,
          link.getAttribute('rel'),
          link.getAttribute('href'),
        ]),
      )
    expect(outward).toHaveLength(2)
    for (const [, rel] of outward) expect(rel).toBe('noopener noreferrer')
    expect(outward[0]?.[2]).toMatch(/\/tag\/v0\.1\.5$/)
    expect(serviceRequests).toEqual([])
    expect(await page.evaluate(() => localStorage.getItem('kovalin:session'))).toBe('1')
    await context.close()
  })
})
