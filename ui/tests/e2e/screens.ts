import { expect } from 'vitest'
import type { BrowserContext, Page } from 'playwright-core'
import type { E2eHarness } from './harness'
import type { User } from '@/services/user'
import { memberUser } from '../support/users'
import { pointUiAt, type AccountService, type TestAccount } from './accountService'

export interface OpenedScreen {
  page: Page
  context: BrowserContext
  pageErrors: string[]
}

export interface OpenOptions {
  storage?: Record<string, string>
  viewport?: { width: number; height: number }
}

/** A fresh browser context on the built UI, talking to the test's account service. */
export async function openScreen(
  harness: E2eHarness,
  service: AccountService,
  hash: string,
  { storage = {}, viewport = { width: 1280, height: 800 } }: OpenOptions = {},
): Promise<OpenedScreen> {
  const context = await harness.browser.newContext({ viewport })
  await context.addInitScript((entries) => {
    for (const [key, value] of Object.entries(entries)) window.localStorage.setItem(key, value)
  }, storage)
  await pointUiAt(context, service)
  const page = await context.newPage()
  const pageErrors: string[] = []
  page.on('pageerror', (error) => pageErrors.push(error.message))
  await page.goto(`${harness.baseUrl}/index.html${hash}`)
  return { page, context, pageErrors }
}

/** What an earlier session leaves behind: the session flag and the cached user. */
export function offlineSessionStorage(user: User = memberUser): Record<string, string> {
  return {
    'kovalin:session': '1',
    'kovalin:offline-user': JSON.stringify({
      schemaVersion: 1,
      cachedAt: '2026-12-01T09:00:00Z',
      user,
    }),
  }
}

/**
 * Every page of the context starts signed in from an earlier session (the account API is
 * out of reach), unless the page already holds a session of its own.
 */
export async function startOfflineSignedIn(
  context: BrowserContext,
  user: User = memberUser,
): Promise<void> {
  await context.addInitScript((entries) => {
    if (window.localStorage.getItem('kovalin:session')) return
    for (const [key, value] of Object.entries(entries)) window.localStorage.setItem(key, value)
  }, offlineSessionStorage(user))
}

export const hashOf = (page: Page) => page.evaluate(() => location.hash)

// Screens load lazily and sign-in hashes a password on a small machine: allow some time.
const LANDING_TIMEOUT_MS = 20000

/** Waits for the route; on a miss the failure shows any error the screen displayed. */
export async function expectLanding(page: Page, hash: string): Promise<void> {
  await page
    .waitForFunction((target) => location.hash === target, hash, { timeout: LANDING_TIMEOUT_MS })
    .catch(() => undefined)
  const shownErrors = await page.locator('[role="alert"]').allTextContents()
  expect({ hash: await hashOf(page), shownErrors }).toEqual({ hash, shownErrors: [] })
}

export async function signIn(page: Page, account: TestAccount): Promise<void> {
  await page.getByLabel('Email').fill(account.email)
  await page.getByLabel('Password').fill(account.password)
  await page.getByRole('button', { name: 'Sign in with email' }).click()
}

/** Opens a hash signed out, signs in as the account, and waits to land back on it. */
export async function openSignedIn(
  harness: E2eHarness,
  service: AccountService,
  account: TestAccount,
  hash: string,
  options: OpenOptions = {},
): Promise<OpenedScreen> {
  const opened = await openScreen(harness, service, hash, options)
  await expectLanding(opened.page, `#/login?redirect=${hash.slice(1)}`)
  await signIn(opened.page, account)
  await expectLanding(opened.page, hash)
  return opened
}
