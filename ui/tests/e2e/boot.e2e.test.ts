import { afterAll, beforeAll, expect, it } from 'vitest'
import { startHarness, type E2eHarness } from './harness'

let harness: E2eHarness

beforeAll(async () => {
  harness = await startHarness()
})

afterAll(async () => {
  await harness?.close()
})

it('boots the built UI in Chromium without page errors', async () => {
  const page = await harness.browser.newPage()
  const pageErrors: string[] = []
  page.on('pageerror', (error) => pageErrors.push(error.message))
  await page.goto(`${harness.baseUrl}/index.html`)
  await expect(page.title()).resolves.toBe('Kovalin')
  await page.locator('#app > *').first().waitFor()
  expect(pageErrors).toEqual([])
  await page.close()
})
