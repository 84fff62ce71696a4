import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { BrowserContext, Page } from 'playwright-core'
import { startHarness, type E2eHarness } from './harness'
import { offlineSessionStorage } from './screens'

let harness: E2eHarness

beforeAll(async () => {
  harness = await startHarness()
})

afterAll(async () => {
  await harness?.close()
})

interface OpenedPage {
  page: Page
  context: BrowserContext
  pageErrors: string[]
  requestedHosts: Set<string>
}

/** A fresh browser profile context with local storage prepared before the app runs. */
async function open(hash: string, storage: Record<string, string> = {}): Promise<OpenedPage> {
  const context = await harness.browser.newContext()
  await context.addInitScript((entries) => {
    for (const [key, value] of Object.entries(entries)) window.localStorage.setItem(key, value)
  }, storage)
  // Only the UI's own server answers; the account service is out of reach in these tests.
  const uiHost = new URL(harness.baseUrl).host
  await context.route(
    (url) => url.host !== uiHost,
    (route) => route.abort('connectionrefused'),
  )
  const page = await context.newPage()
  const pageErrors: string[] = []
  const requestedHosts = new Set<string>()
  page.on('pageerror', (error) => pageErrors.push(error.message))
  page.on('request', (request) => requestedHosts.add(new URL(request.url()).host))
  await page.goto(`${harness.baseUrl}/index.html${hash}`).catch(() => undefined)
  return { page, context, pageErrors, requestedHosts }
}

/** Resolves once the first route has been decided and its screen rendered. */
async function screenShown(page: Page): Promise<string> {
  await page.waitForFunction(() => (document.getElementById('app')?.children.length ?? 0) > 0)
  return page.evaluate(() => location.hash)
}

describe('the built UI in Chromium', () => {
  it('boots, bundles its typeface and sends a visitor to sign-in with the redirect', async () => {
    const { page, context, pageErrors, requestedHosts } = await open('#/settings')
    await expect(screenShown(page)).resolves.toBe('#/login?redirect=/settings')
    await expect(page.title()).resolves.toBe('Kovalin')
    await page.evaluate(() => document.fonts.ready)
    const interLoaded = await page.evaluate(() => document.fonts.check('600 14px "Inter Variable"'))
    expect(interLoaded).toBe(true)
    expect([...requestedHosts]).toEqual([new URL(harness.baseUrl).host])
    expect(pageErrors).toEqual([])
    await context.close()
  })

  it.each([
    ['#/bible', '#/bible'],
    ['#/presenter', '#/presenter'],
    ['#/', '#/login?redirect=/'],
  ])('without the service, an earlier session opening %s lands on %s', async (hash, landing) => {
    const { page, context, pageErrors } = await open(hash, offlineSessionStorage())
    await expect(screenShown(page)).resolves.toBe(landing)
    expect(pageErrors).toEqual([])
    await context.close()
  })

  it('the display window is black and never touches the session', async () => {
    const { page, context, requestedHosts } = await open('#/presenter-display', {
      'kovalin:session': '1',
    })
    await expect(screenShown(page)).resolves.toBe('#/presenter-display')
    const rootClasses = await page.evaluate(() => document.documentElement.className)
    expect(rootClasses.split(' ')).toContain('is-presenter-display')
    const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor)
    expect(background).toBe('rgb(0, 0, 0)')
    expect([...requestedHosts]).toEqual([new URL(harness.baseUrl).host])
    await context.close()
  })

  it('logs escaping async errors with "[Kovalin Error]" and keeps running', async () => {
    const { page, context, pageErrors } = await open('#/login')
    await screenShown(page)
    const logged: string[] = []
    page.on('console', (message) => {
      if (message.type() === 'error') logged.push(message.text())
    })
    await page.evaluate(() => {
      void Promise.reject(new Error('lost in a timer'))
    })
    await expect.poll(() => logged.find((text) => text.startsWith('[Kovalin Error]'))).toBeTruthy()
    expect(logged.join('\n')).toContain('lost in a timer')
    await page.evaluate(() => (location.hash = '#/register'))
    await expect.poll(() => page.evaluate(() => location.hash)).toBe('#/register')
    expect(pageErrors).toEqual([])
    await context.close()
  })

  it('applies the stored dark theme to the document', async () => {
    const { page, context } = await open('#/login', { 'kovalin:theme': 'dark' })
    await expect(screenShown(page)).resolves.toBe('#/login')
    const state = await page.evaluate(() => ({
      dark: document.documentElement.classList.contains('dark'),
      canvas: getComputedStyle(document.body).backgroundColor,
    }))
    expect(state).toEqual({ dark: true, canvas: 'rgb(15, 18, 24)' })
    await context.close()
  })
})
