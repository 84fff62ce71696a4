import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { startHarness, type E2eHarness } from './harness'
import { newAccount, startAccountService, type AccountService } from './accountService'
import { expectLanding, openScreen } from './screens'

const FIRST_ACCOUNT_NOTE =
  'Nobody has an account here yet: the account you create now becomes the administrator of this Kovalin.'

let harness: E2eHarness

beforeAll(async () => {
  harness = await startHarness()
})

afterAll(async () => {
  await harness?.close()
})

/**
 * Opens the registration screen from sign-in, fills the form, and answers the note the screen
 * shows once the service has said whether this account becomes the administrator.
 */
async function registerThroughForm(service: AccountService, displayName: string) {
  const opened = await openScreen(harness, service, '#/login')
  const { page } = opened
  const answered = page.waitForResponse((response) =>
    response.url().endsWith('/api/auth/registration'),
  )
  await page.getByRole('link', { name: 'Create one' }).click()
  await page.getByRole('heading', { name: 'Create your account' }).waitFor()
  await answered
  // One frame for the answer to reach the screen.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)))
  const notes = await page.getByRole('status').allTextContents()
  const account = newAccount(displayName)
  await page.getByLabel('Display name').fill(account.displayName)
  await page.getByLabel('Email').fill(account.email)
  await page.getByLabel('Password').fill(account.password)
  return { ...opened, account, notes: notes.map((note) => note.trim()) }
}

describe('first administrator on a fresh install', () => {
  it('says so on the registration screen, and the first account opens the Admin Panel', async () => {
    const service = await startAccountService({ KOVALIN_FIRST_ACCOUNT_ADMIN: '1' })
    try {
      const first = await registerThroughForm(service, 'Priscilla')
      expect(first.notes).toEqual([FIRST_ACCOUNT_NOTE])
      await first.page.getByRole('button', { name: 'Create account' }).click()
      await expectLanding(first.page, '#/')
      await first.page.getByRole('link', { name: 'Admin Panel' }).click()
      await expectLanding(first.page, '#/admin')
      expect(first.pageErrors).toEqual([])
      await first.context.close()

      const second = await registerThroughForm(service, 'Aquila')
      expect(second.notes).toEqual([])
      await second.context.close()
    } finally {
      await service.close()
    }
  })

  it('shows no note on a fresh install with KOVALIN_FIRST_ACCOUNT_ADMIN=0', async () => {
    const service = await startAccountService({ KOVALIN_FIRST_ACCOUNT_ADMIN: '0' })
    try {
      const { notes, context } = await registerThroughForm(service, 'Apollos')
      expect(notes).toEqual([])
      await context.close()
    } finally {
      await service.close()
    }
  })
})
