import { describe, expect, it } from 'vitest'
import { addDays, format } from 'date-fns'
import type { Locator, Page } from 'playwright-core'
import { newAccount, type TestAccount } from './accountService'
import { pageStore } from './harness'
import { expectLanding, hashOf, openSignedIn } from './screens'
import { eventually, useTestBedWithAdmin } from './testBed'

// A church reading plans together: the church directory and its invitation links, dated plans
// with today's reading, undo and leave, the owner's member list, and the owner's edits.

const ADMIN: TestAccount = {
  email: 'pastor@example.org',
  password: 'Shepherd-2026',
  displayName: 'Pastor Timothy',
}
const reader = newAccount('Lydia Reader')
const leaver = newAccount('Demas Leaver')

const bed = useTestBedWithAdmin(ADMIN)

const toast = (page: Page, title: string) => page.locator('.k-toast', { hasText: title })
const dialog = (page: Page) => page.getByRole('dialog')
const button = (within: Page | Locator, name: string) =>
  within.getByRole('button', { name, exact: true })
/** Waits until the plan screen's reads have finished, so no answer re-renders under a click. */
const plansSettled = (page: Page) =>
  page.waitForFunction(`${pageStore('plans')}?.isLoading === false`)
const calendarDay = (offset: number) => format(addDays(new Date(), offset), 'yyyy-MM-dd')
const open = (account: TestAccount, hash: string) =>
  openSignedIn(bed.harness, bed.service, account, hash)

// One sign-in per account: the service limits how often one address may sign in.
const tokens = new Map<string, Promise<string>>()
const tokenOf = (account: TestAccount) => {
  if (!tokens.has(account.email)) tokens.set(account.email, signInToService(account))
  return tokens.get(account.email)!
}

async function signInToService(account: TestAccount): Promise<string> {
  const response = await fetch(`${bed.service.baseUrl}/api/auth/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ email: account.email, password: account.password }),
  })
  return ((await response.json()) as { accessToken: string }).accessToken
}

/** A call straight to the service as the account, as another device would make it. */
async function api(account: TestAccount, method: string, path: string, body?: unknown) {
  const response = await fetch(`${bed.service.baseUrl}${path}`, {
    method,
    headers: {
      authorization: `Bearer ${await tokenOf(account)}`,
      'content-type': 'application/json',
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  if (!response.ok) throw new Error(`${path} answered ${response.status}: ${await response.text()}`)
  const text = await response.text()
  return text === '' ? undefined : (JSON.parse(text) as unknown)
}

/** A published public plan of the account's, three days of Genesis, Exodus and Leviticus. */
async function publishedPlan(owner: TestAccount, title: string, startDate: string | null) {
  const { id } = (await api(owner, 'POST', '/api/plans', {
    title,
    description: null,
    isPublic: true,
    startDate,
  })) as { id: string }
  for (const [dayNumber, book] of [
    [1, 'GEN'],
    [2, 'EXO'],
    [3, 'LEV'],
  ] as const) {
    await api(owner, 'POST', `/api/plans/${id}/days`, {
      dayNumber,
      title: `Day ${dayNumber}`,
      verseRefs: [`${book}.1.1`],
    })
  }
  await api(owner, 'POST', `/api/plans/${id}/publish`)
  return id
}

const rowDays = (page: Page) =>
  page
    .locator('[data-day]')
    .evaluateAll((rows) => rows.map((row) => row.querySelector('li')?.textContent?.trim()))

describe('reading plans in a church', { timeout: 180_000 }, () => {
  it('an administrator founds a church and invites a reader, who finds and joins its plan', async () => {
    await Promise.all([reader, leaver].map((account) => bed.service.register(account)))
    const pastor = await open(ADMIN, '#/plans?tab=church')
    const page = pastor.page
    await eventually(() => page.getByText("You don't belong to a church yet").count()).toBe(1)
    await page.getByLabel('Church name').fill('Grace Fellowship')
    await button(page, 'Create church').click()
    await eventually(() => page.getByRole('heading', { name: 'Grace Fellowship' }).count()).toBe(1)
    await button(page, 'Make invitation link').click()
    const linkField = page.getByLabel('Invitation link (works once, for 7 days)')
    await linkField.waitFor()
    const link = await linkField.inputValue()
    expect(link).toMatch(new RegExp(`^${bed.harness.baseUrl}/#/churches/join/.+`))

    // Plans made once the pastor belongs to the church are the church's.
    const planId = await publishedPlan(ADMIN, 'Books of Moses', null)
    // Opening the tab again reads the directory afresh.
    await page.getByRole('tab', { name: /^All/ }).click()
    await page.getByRole('tab', { name: 'Church plans' }).click()
    await eventually(() => page.locator(`[data-church-plan="${planId}"]`).textContent()).toContain(
      'Your plan',
    )

    const hash = link.slice(link.indexOf('#'))
    const readerWindow = await open(reader, hash)
    const readerPage = readerWindow.page
    await button(readerPage, 'Join church').click()
    await eventually(() => readerPage.getByText('You joined Grace Fellowship').count()).toBe(1)
    await button(readerPage, 'See church plans').click()
    const row = readerPage.locator(`[data-church-plan="${planId}"]`)
    await eventually(() => row.textContent()).toContain('By Administrator · 0 members · 3 days')
    await button(row, 'Join').click()
    await eventually(() => toast(readerPage, 'You joined this reading plan').count()).toBe(1)
    await expectLanding(readerPage, `#/plans/${planId}`)

    // An invitation works once.
    const again = await open(leaver, hash)
    await button(again.page, 'Join church').click()
    await eventually(() => again.page.getByRole('alert').textContent()).toBe(
      'This invitation link has already been used. Ask for a new one.',
    )
  })

  it("shows today's reading, catches up a day at a time, undoes, and leaves or is removed", async () => {
    const planId = await publishedPlan(ADMIN, 'Dated Moses', calendarDay(-2))
    await api(reader, 'POST', `/api/plans/${planId}/join`)
    await api(leaver, 'POST', `/api/plans/${planId}/join`)

    // The dashboard shows the reader today's day of the plan, two days behind.
    const readerWindow = await open(reader, '#/')
    const page = readerWindow.page
    const card = page.locator(`.plan-today[data-plan="${planId}"]`)
    await eventually(() => card.textContent()).toContain("Today's reading · Day 3")
    expect(await card.textContent()).toContain('You are 2 days behind')
    await button(card, 'Mark day 1 done').click()
    await eventually(() => card.textContent()).toContain('You are 1 day behind')

    // The plan screen: the same day, dated rows, and undo of the last day marked.
    await page.evaluate((id) => (location.hash = `#/plans/${id}`), planId)
    const today = page.locator('.plan-detail .plan-today')
    await eventually(() => today.textContent()).toContain('You are 1 day behind')
    await plansSettled(page)
    await button(today, 'Mark day 2 done').click()
    await eventually(() => today.textContent()).not.toContain('behind')
    await page.locator('[data-day="2"]').getByRole('button', { name: 'Undo' }).click()
    await eventually(() => today.textContent()).toContain('You are 1 day behind')

    // A passage opens the Bible reader, which leads back to the plan.
    // (The test service holds no Bible text, so the reader says so: only the route is checked.)
    await today.getByRole('link', { name: 'Leviticus 1' }).click()
    await eventually(() => hashOf(page)).toBe(`#/bible?book=LEV&chapter=1&plan=${planId}`)
    await page.getByRole('link', { name: 'Back to Dated Moses' }).click()
    await eventually(() => hashOf(page)).toBe(`#/plans/${planId}`)
    await eventually(() => today.textContent()).toContain('You are 1 day behind')

    // The owner sees how far each member got, and removes one.
    const pastor = await open(ADMIN, `#/plans/${planId}`)
    const members = pastor.page.locator('.plan-members')
    await eventually(() => members.textContent()).toContain('Day 1 of 3')
    await button(members, 'Remove Lydia Reader').click()
    await button(dialog(pastor.page), 'Confirm').click()
    await eventually(() => toast(pastor.page, 'Lydia Reader was removed').count()).toBe(1)
    await eventually(() => members.textContent()).not.toContain('Lydia Reader')

    // A member leaves on their own, after confirming.
    const leaving = await open(leaver, `#/plans/${planId}`)
    await button(leaving.page, 'Leave plan').click()
    await button(dialog(leaving.page), 'Confirm').click()
    await eventually(() => toast(leaving.page, 'You left this reading plan').count()).toBe(1)
    await expectLanding(leaving.page, '#/plans')
    // Leaving sends no live event: the owner sees it when the plan is next opened.
    await pastor.page.evaluate(() => (location.hash = '#/plans'))
    await pastor.page.locator('.plan-detail').waitFor({ state: 'detached' })
    await pastor.page.evaluate((id) => (location.hash = `#/plans/${id}`), planId)
    await eventually(() => members.textContent()).toContain('No members yet.')
  })

  it('lets the owner read along, then edit the details and the days with progress kept', async () => {
    const planId = await publishedPlan(ADMIN, 'Editable Moses', null)
    const { page } = await open(ADMIN, `#/plans/${planId}`)
    const today = page.locator('.plan-today')
    await plansSettled(page)
    await button(today, 'Mark done').click()
    await eventually(() => today.textContent()).toContain('Day 2')
    await button(today, 'Mark done').click()
    await eventually(() => page.getByText('2/3 days done').count()).toBe(1)

    await button(page, 'Edit').click()
    const edit = dialog(page)
    await edit.getByRole('textbox', { name: 'Title', exact: true }).fill('The Law in order')
    await edit.getByLabel('Start date').fill(calendarDay(0))
    // Day 1 (Genesis, read) moves down with Alt+Down; day 3 (Leviticus) is removed.
    await edit.locator('[data-edit-day="1"]').focus()
    await page.keyboard.press('Alt+ArrowDown')
    await button(edit, 'Remove day 3').click()
    await button(edit, 'New day').click()
    await edit.getByLabel('Title of day 3').fill('Numbers')
    await edit.getByLabel('Book').selectOption({ label: 'Numbers' })
    await button(edit, 'Add').click()
    await button(edit, 'Save').click()
    await eventually(() => toast(page, 'Plan saved').count()).toBe(1)

    await eventually(() => rowDays(page)).toEqual(['Exodus 1', 'Genesis 1', 'Numbers 1'])
    expect(await page.locator('.plan-header__title').textContent()).toBe('The Law in order')
    // Both days read were kept, now days 1 and 2; today falls on day 1 of the dated plan.
    expect(await page.getByText('2/3 days done').count()).toBe(1)
    await eventually(() => today.textContent()).toContain("Today's reading · Day 1")
  })
})
