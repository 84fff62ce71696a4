import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { eventually, useTestBed } from './testBed'
import { newAccount } from './accountService'
import { expectLanding, openScreen, signIn } from './screens'

const member = newAccount('Phoebe Deacon')

const bed = useTestBed(member)

const SONG_TEXTS_KEY = 'kovalin:lang-packs:tamil:content'

/**
 * Fills the page's local storage to the last character: a large cache of downloaded song texts,
 * then filler in ever smaller pieces until the browser refuses even one more character.
 */
function fillStorage(page: Page) {
  return page.evaluate((songTextsKey) => {
    const text = 'x'.repeat(1_000_000)
    localStorage.setItem(
      songTextsKey,
      JSON.stringify({ 'lang-tamil-1': [{ type: 'verse', label: 'Verse 1', text }] }),
    )
    let piece = 1 << 20
    let count = 0
    while (piece >= 1) {
      try {
        localStorage.setItem(`filler:${count}`, 'f'.repeat(piece))
        count += 1
      } catch {
        piece = Math.floor(piece / 2)
      }
    }
  }, SONG_TEXTS_KEY)
}

const storedTheme = (page: Page) => page.evaluate(() => localStorage.getItem('kovalin:theme'))
const isDark = (page: Page) =>
  page.evaluate(() => document.documentElement.classList.contains('dark'))

describe('settings on a device whose storage is full', { timeout: 120_000 }, () => {
  it('says the setting could not be saved, leads to the storage section, and saves once space is freed', async () => {
    const { page, context, pageErrors } = await openScreen(
      bed.harness,
      bed.service,
      '#/login?redirect=/settings',
    )
    await signIn(page, member)
    await expectLanding(page, '#/settings')
    await fillStorage(page)

    await page.getByRole('button', { name: 'Appearance', exact: true }).click()
    await page.getByRole('radio', { name: 'Dark' }).click()
    const notice = page.locator('.k-toast', {
      hasText: 'Kovalin could not save this setting on this device',
    })
    await eventually(() => notice.count()).toBe(1)
    // The change holds for this session only.
    expect(await isDark(page)).toBe(true)
    expect(await storedTheme(page)).toBeNull()

    await notice.getByRole('button', { name: 'Free space' }).click()
    await expectLanding(page, '#/settings?section=storage')
    await eventually(() => page.locator('.settings-view__title').textContent()).toBe('Your data')
    const songTexts = page.locator('[data-area="song-texts"]')
    await songTexts.getByRole('button', { name: 'Clear' }).click()
    await eventually(() => songTexts.count()).toBe(0)
    expect(await page.evaluate((key) => localStorage.getItem(key), SONG_TEXTS_KEY)).toBeNull()

    await page.getByRole('button', { name: 'Appearance', exact: true }).click()
    await page.getByRole('radio', { name: 'Light' }).click()
    await eventually(() => storedTheme(page)).toBe('light')
    expect(pageErrors).toEqual([])
    await context.close()
  })
})
