import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { startHarness, type E2eHarness } from './harness'
import { newAccount, startAccountService, type AccountService } from './accountService'
import { expectLanding, hashOf, openScreen, signIn } from './screens'
import { screenshotPath } from './screenshots'

let harness: E2eHarness
let service: AccountService

beforeAll(async () => {
  ;[harness, service] = await Promise.all([startHarness(), startAccountService()])
})

afterAll(async () => {
  await Promise.all([harness?.close(), service?.close()])
})

const open = (hash: string, storage: Record<string, string> = {}) =>
  openScreen(harness, service, hash, { storage })

describe('sign-in and registration against the account service', () => {
  it('registers a new user, signs out, signs in again and lands on the dashboard', async () => {
    const account = newAccount()
    const { page, context, pageErrors } = await open('#/register')
    await page.getByRole('heading', { name: 'Create your account' }).waitFor()
    await page.getByLabel('Display name').fill(account.displayName)
    await page.getByLabel('Email').fill(account.email)
    await page.getByLabel('Password').fill(account.password)
    await page.getByRole('button', { name: 'Create account' }).click()
    await expectLanding(page, '#/')
    const chip = page.getByRole('button', { name: `Account menu for ${account.displayName}` })
    await chip.waitFor()

    await chip.click()
    await page.getByRole('menuitem', { name: 'Sign out' }).click()
    await expectLanding(page, '#/login')

    await signIn(page, account)
    await expectLanding(page, '#/')
    await page.getByRole('navigation', { name: 'Main' }).waitFor()
    expect(pageErrors).toEqual([])
    await context.close()
  })

  it('shows the service rule when a registration password is too weak, keeping the form', async () => {
    const account = newAccount()
    const { page, context } = await open('#/register')
    await page.getByLabel('Display name').fill(account.displayName)
    await page.getByLabel('Email').fill(account.email)
    await page.getByLabel('Password').fill('short')
    await page.getByRole('button', { name: 'Create account' }).click()
    await expect
      .poll(() => page.getByRole('alert').textContent())
      .toBe('Password must be at least 8 characters.')
    expect(await page.getByLabel('Email').inputValue()).toBe(account.email)
    expect(await page.getByRole('button', { name: 'Create account' }).isEnabled()).toBe(true)
    await context.close()
  })

  it('keeps the form filled in and shows the failure after a wrong password', async () => {
    const account = newAccount()
    await service.register(account)
    const { page, context } = await open('#/login')
    await signIn(page, { ...account, password: 'Wrong-password-1' })
    const alert = page.getByRole('alert')
    await alert.waitFor()
    expect((await alert.textContent())?.length).toBeGreaterThan(0)
    expect(await page.getByLabel('Email').inputValue()).toBe(account.email)
    expect(await hashOf(page)).toBe('#/login')
    await context.close()
  })

  it.each([
    ['?reason=session-expired', true],
    ['', false],
  ])('/login%s shows the expiry notice: %s', async (query, shown) => {
    const { page, context } = await open(`#/login${query}`)
    await page.getByRole('heading', { name: 'Welcome back to Kovalin' }).waitFor()
    const notice = page.getByText('Your session has expired. Please sign in again.')
    expect(await notice.count()).toBe(shown ? 1 : 0)
    await context.close()
  })

  it.each([
    ['/bible', '#/bible'],
    ['//evil.example/steal', '#/'],
    ['https://evil.example', '#/'],
  ])('signing in with redirect %s lands on %s', async (redirect, landing) => {
    const account = newAccount()
    await service.register(account)
    const { page, context } = await open(`#/login?redirect=${encodeURIComponent(redirect)}`)
    await signIn(page, account)
    await expectLanding(page, landing)
    await context.close()
  })

  it('calls the account service at the address it was handed, and nowhere else', async () => {
    const account = newAccount()
    await service.register(account)
    const { page, context } = await open('#/login')
    const uiOrigin = new URL(harness.baseUrl).origin
    const calledOrigins = new Set<string>()
    page.on('request', (request) => {
      const origin = new URL(request.url()).origin
      if (origin !== uiOrigin) calledOrigins.add(origin)
    })
    await signIn(page, account)
    await expectLanding(page, '#/')
    expect([...calledOrigins]).toEqual([new URL(service.baseUrl).origin])
    await context.close()
  })

  it('shows the not-found page for an unmatched path; its button leads a visitor to sign-in', async () => {
    const { page, context } = await open('#/no/such/page')
    await page.getByRole('heading', { name: 'Page not found' }).waitFor()
    expect(await page.getByText("The page you're looking for doesn't exist.").count()).toBe(1)
    await page.getByRole('button', { name: 'Back to dashboard' }).click()
    await expectLanding(page, '#/login?redirect=/')
    await context.close()
  })

  it.each(['light', 'dark'])('renders the sign-in screen in %s mode', async (theme) => {
    const { page, context } = await open('#/login?reason=session-expired', {
      'kovalin:theme': theme,
    })
    await page.getByRole('heading', { name: 'Welcome back to Kovalin' }).waitFor()
    await page.evaluate(() => document.fonts.ready)
    const isDark = await page.evaluate(() => document.documentElement.classList.contains('dark'))
    expect(isDark).toBe(theme === 'dark')
    await page.screenshot({ path: screenshotPath(`signin-${theme}.png`) })
    await context.close()
  })
})
