import { describe, expect, it } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { eventually, useTestBed } from './testBed'
import { newAccount, type TestAccount } from './accountService'
import { expectLanding, openSignedIn as openSignedInOn } from './screens'

const owner = newAccount('Priscilla Owner')
const reader = newAccount('Aquila Reader')

const bed = useTestBed(owner, reader)

const toast = (page: Page, title: string) => page.locator('.k-toast', { hasText: title })
const dialog = (page: Page) => page.getByRole('dialog')
const button = (within: Page | Locator, name: string) =>
  within.getByRole('button', { name, exact: true })
const chipTexts = async (page: Page, dayNumber: number) =>
  (await page.locator(`[data-day="${dayNumber}"] li`).allTextContents()).map((text) => text.trim())
const scheduleDays = (page: Page) =>
  page.locator('[data-day]').evaluateAll((rows) => rows.map((row) => row.getAttribute('data-day')))

/** A call straight to the service as the account, as another device would make it. */
async function asAccount(account: TestAccount, method: string, path: string, body?: unknown) {
  const login = await fetch(`${bed.service.baseUrl}/api/auth/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: account.email, password: account.password }),
  })
  const { accessToken } = (await login.json()) as { accessToken: string }
  return fetch(`${bed.service.baseUrl}${path}`, {
    method,
    headers: { authorization: `Bearer ${accessToken}`, 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
}

const openSignedIn = (account: TestAccount, hash: string) =>
  openSignedInOn(bed.harness, bed.service, account, hash)

async function addDay(page: Page, title: string, passages: [string, string][]) {
  await dialog(page).getByLabel('Day title').fill(title)
  for (const [book, chapter] of passages) {
    await dialog(page).getByLabel('Book').selectOption({ label: book })
    await dialog(page).getByLabel('Chapter').selectOption(chapter)
    await button(dialog(page), 'Add').click()
  }
  await dialog(page).getByRole('button', { name: 'Add day', exact: true }).click()
  await eventually(() => dialog(page).count()).toBe(0)
}

describe('reading plans against the account service', { timeout: 120_000 }, () => {
  it('builds, shares, follows, archives and deletes a plan, with progress seen on the hub', async () => {
    const ownerWindow = await openSignedIn(owner, '#/plans')
    const page = ownerWindow.page
    await eventually(() => page.getByText('No reading plans yet').count()).toBe(1)

    // Create, with a look of its own.
    await button(page, 'New plan').click()
    await dialog(page).getByRole('radio', { name: '🔥' }).click()
    await dialog(page).getByRole('radio', { name: 'Rose' }).click()
    await dialog(page).getByLabel('Title').fill('  Gospels in 30 days ')
    await dialog(page).getByRole('button', { name: 'Create plan' }).click()
    await eventually(() => toast(page, 'Reading plan created').count()).toBe(1)
    await page.waitForFunction(() => /^#\/plans\/[0-9a-f-]{36}$/.test(location.hash))
    const planId = (await page.evaluate(() => location.hash)).slice('#/plans/'.length)
    expect(
      await page.evaluate(() =>
        JSON.parse(localStorage.getItem('kovalin:plan-presentation') ?? '{}'),
      ),
    ).toEqual({ [planId]: { emoji: '🔥', colorId: 'rose' } })
    await eventually(() => page.getByText('No reading days yet').count()).toBe(1)
    expect(await button(page, 'Publish plan').count()).toBe(0)

    // The first day: the same passage added twice stays one chip.
    await button(page, 'Add first day').click()
    await eventually(() => dialog(page).getByText('Add Day 1').count()).toBe(1)
    await addDay(page, 'New birth', [
      ['John', '3'],
      ['John', '3'],
      ['Romans', '8'],
    ])
    await eventually(() => toast(page, 'Day 1 added').count()).toBe(1)
    await eventually(() => chipTexts(page, 1)).toEqual(['John 3', 'Romans 8'])

    // Another device adds day 2; this window still offers "Add Day 2" and must not leave a gap.
    expect(
      (
        await asAccount(owner, 'POST', `/api/plans/${planId}/days`, {
          dayNumber: 2,
          title: 'Elsewhere',
          verseRefs: ['MRK.1.1'],
        })
      ).status,
    ).toBe(200)
    await button(page, 'Add day').click()
    await eventually(() => dialog(page).getByText('Add Day 2').count()).toBe(1)
    await addDay(page, 'Living water', [['John', '4']])
    await eventually(() => toast(page, 'Day 3 added').count()).toBe(1)
    await eventually(() => scheduleDays(page)).toEqual(['1', '2', '3'])

    await button(page, 'Publish plan').click()
    await eventually(() => toast(page, 'Plan published — members can now join').count()).toBe(1)

    // The invite link reaches the clipboard before the notice says so.
    await ownerWindow.context.grantPermissions(['clipboard-read', 'clipboard-write'], {
      origin: bed.harness.baseUrl,
    })
    await button(page, 'Copy invite link').click()
    await eventually(() => toast(page, 'Invite link copied').count()).toBe(1)
    const link = await page.evaluate(() => navigator.clipboard.readText())
    expect(link).toBe(`${bed.harness.baseUrl}/#/plans/${planId}`)

    // The reader opens the link, signs in, joins and marks day 1; the owner sees it live.
    const readerWindow = await openSignedIn(reader, `#/plans/${planId}`)
    const readerPage = readerWindow.page
    await button(readerPage, 'Join plan').first().click()
    await eventually(() => toast(readerPage, 'You joined this reading plan').count()).toBe(1)
    await eventually(() => page.getByText('Members (1)').count()).toBe(1)
    await eventually(() => readerPage.getByText("Today's reading · Day 1").count()).toBe(1)
    await readerPage.locator('.plan-today').getByRole('button', { name: 'Mark done' }).click()
    await eventually(() => readerPage.getByText('1/3 days done').count()).toBe(1)
    expect(await readerPage.getByText('3 days · 1 participant · 33% complete').count()).toBe(1)
    await eventually(() => page.locator('.plan-members').textContent()).toContain('Day 1 of 3')

    // Archiving cancelled keeps the plan active; confirmed, progress is refused visibly.
    await button(page, 'Archive').click()
    await button(dialog(page), 'Cancel').click()
    expect(await page.locator('.plan-header').getByText('Active').count()).toBe(1)
    await button(page, 'Archive').click()
    await dialog(page).getByRole('button', { name: 'Confirm' }).click()
    await eventually(() => toast(page, 'Plan archived').count()).toBe(1)
    // Entering the screen again reads the plan afresh.
    await readerPage.evaluate(() => (location.hash = '#/plans'))
    await expectLanding(readerPage, '#/plans')
    // Only once the list has replaced the detail screen does coming back open a new one.
    await readerPage.locator('.plans-view').waitFor()
    await readerPage.locator('.plan-detail').waitFor({ state: 'detached' })
    await readerPage.evaluate((id) => (location.hash = `#/plans/${id}`), planId)
    await eventually(() => readerPage.locator('.plan-header').getByText('Archived').count()).toBe(1)
    expect(await readerPage.getByText("Today's reading").count()).toBe(0)
    await readerPage.locator('[data-day="2"]').getByRole('button', { name: 'Mark done' }).click()
    await eventually(() => toast(readerPage, 'Could not record progress').count()).toBe(1)

    // Delete, and the service no longer knows the plan.
    await button(page, 'Delete').click()
    await dialog(page).getByRole('button', { name: 'Confirm' }).click()
    await expectLanding(page, '#/plans')
    expect((await asAccount(owner, 'GET', `/api/plans/${planId}`)).status).toBe(404)
    expect([...ownerWindow.pageErrors, ...readerWindow.pageErrors]).toEqual([])
    await Promise.all([ownerWindow.context.close(), readerWindow.context.close()])
  })
})
