import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { startHarness, type E2eHarness } from './harness'
import { newAccount, startAccountService, type AccountService } from './accountService'
import {
  expectLanding,
  hashOf,
  openScreen,
  signIn,
  type OpenedScreen,
  type OpenOptions,
} from './screens'
import { screenshotPath } from './screenshots'

let harness: E2eHarness
let service: AccountService

beforeAll(async () => {
  ;[harness, service] = await Promise.all([startHarness(), startAccountService()])
})

afterAll(async () => {
  await Promise.all([harness?.close(), service?.close()])
})

/** A new user signed in through the sign-in screen, on the dashboard inside the shell. */
async function signedIn(options: OpenOptions = {}): Promise<OpenedScreen> {
  const account = newAccount()
  await service.register(account)
  const opened = await openScreen(harness, service, '#/login', options)
  await signIn(opened.page, account)
  await opened.page.getByRole('navigation', { name: 'Main' }).waitFor()
  return opened
}

const sidebarWidth = (page: Page) =>
  page.locator('aside.k-sidebar').evaluate((element) => element.getBoundingClientRect().width)
const palette = (page: Page) => page.getByRole('dialog', { name: 'Command palette' })

describe('the application shell in Chromium', () => {
  it('navigates from the sidebar and marks the current item', async () => {
    const { page, context, pageErrors } = await signedIn()
    const nav = page.getByRole('navigation', { name: 'Main' })
    await nav.getByRole('link', { name: 'Community' }).click()
    await expectLanding(page, '#/community')
    await expect
      .poll(() => nav.locator('[aria-current="page"]').textContent())
      .toContain('Community')
    expect(await nav.getByRole('link', { name: 'Admin Panel' }).count()).toBe(0)
    expect(pageErrors).toEqual([])
    await context.close()
  })

  it('Ctrl+K opens the palette; Ctrl+2 typed in its text field does not navigate', async () => {
    const { page, context } = await signedIn()
    await page.keyboard.press('Control+k')
    await palette(page).waitFor()
    const input = page.getByPlaceholder('Type a command or search…')
    await expect.poll(() => input.evaluate((el) => el === document.activeElement)).toBe(true)
    await page.keyboard.press('Control+2')
    await input.fill('note')
    expect(await hashOf(page)).toBe('#/')
    expect(await palette(page).getByRole('option').allTextContents()).toEqual(['Notations'])
    await page.keyboard.press('Enter')
    await expectLanding(page, '#/notes')
    expect(await palette(page).count()).toBe(0)

    // Outside a text field the same keys do navigate.
    await page.keyboard.press('Control+2')
    await expectLanding(page, '#/bible')
    await context.close()
  })

  it('collapses the sidebar at 1000 px and expands it again at 1100 px', async () => {
    const { page, context } = await signedIn({ viewport: { width: 1000, height: 760 } })
    await expect.poll(() => sidebarWidth(page)).toBe(60)
    await page.setViewportSize({ width: 1100, height: 760 })
    await expect.poll(() => sidebarWidth(page)).toBe(212)

    // Once the user has chosen, resizing leaves the sidebar alone.
    await page.getByRole('button', { name: 'Collapse sidebar' }).click()
    await page.setViewportSize({ width: 1400, height: 760 })
    await page.waitForTimeout(300)
    expect(await sidebarWidth(page)).toBe(60)
    await context.close()
  })

  it("opens the notifications panel to the right of the sidebar's bell, and closes it on Escape", async () => {
    const { page, context } = await signedIn()
    const bell = page.locator('aside').getByRole('button', { name: 'Notifications' })
    await bell.click()
    const panel = page.getByRole('dialog', { name: 'Notifications' })
    await panel.waitFor()
    // Measure once the opening animation has settled.
    await panel.evaluate((element) => Promise.all(element.getAnimations().map((a) => a.finished)))
    expect(await panel.getByText("You're all clear").count()).toBe(1)
    const [bellBox, panelBox] = await Promise.all([bell.boundingBox(), panel.boundingBox()])
    expect(panelBox?.x).toBeCloseTo((bellBox?.x ?? 0) + (bellBox?.width ?? 0) + 8, 0)
    expect(panelBox?.width).toBe(320)
    await page.keyboard.press('Escape')
    await panel.waitFor({ state: 'detached' })
    await context.close()
  })

  it('ignores Ctrl+Alt (AltGr) presses: no palette, no sidebar toggle, no navigation', async () => {
    const { page, context } = await signedIn()
    for (const key of ['k', 'Backslash', '2']) await page.keyboard.press(`Control+Alt+${key}`)
    await page.keyboard.press('Control+1')
    await expectLanding(page, '#/')
    expect(await palette(page).count()).toBe(0)
    expect(await sidebarWidth(page)).toBe(212)
    await context.close()
  })

  it('shows the whole account menu beside the collapsed rail and moves through it with the keys', async () => {
    const { page, context } = await signedIn({ viewport: { width: 1000, height: 760 } })
    await expect.poll(() => sidebarWidth(page)).toBe(60)
    const chip = page.getByRole('button', { name: /^Account menu for / })
    await chip.focus()
    await page.keyboard.press('Enter')
    const menu = page.getByRole('menu')
    await menu.waitFor()
    await menu.evaluate((element) => Promise.all(element.getAnimations().map((a) => a.finished)))
    // Each corner of the menu (inside its rounding) is the menu itself on screen.
    const uncovered = await menu.evaluate((element) => {
      const box = element.getBoundingClientRect()
      const inset = 10
      const corners = [
        [box.left + inset, box.top + inset],
        [box.right - inset, box.top + inset],
        [box.left + inset, box.bottom - inset],
        [box.right - inset, box.bottom - inset],
      ]
      return corners
        .filter(([x, y]) => !element.contains(document.elementFromPoint(x!, y!)))
        .map(([x, y]) => document.elementFromPoint(x!, y!)?.outerHTML.slice(0, 120))
    })
    expect(uncovered).toEqual([])
    expect((await menu.boundingBox())?.width).toBeGreaterThan(60)

    const focused = () => page.evaluate(() => document.activeElement?.textContent?.trim())
    const steps = [await focused()]
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowUp']) {
      await page.keyboard.press(key)
      steps.push(await focused())
    }
    expect(steps).toEqual(['Profile', 'Settings', 'Sign out', 'Profile', 'Sign out'])
    await page.keyboard.press('Escape')
    await menu.waitFor({ state: 'detached' })
    expect(await chip.evaluate((element) => element === document.activeElement)).toBe(true)
    await context.close()
  })

  it.each([
    ['the command palette', 'Search', 'Command palette'],
    ['the notifications panel', 'Notifications', 'Notifications'],
  ])(
    '%s takes focus, keeps Tab inside, and gives focus back on Escape',
    async (_case, opener, dialog) => {
      const { page, context } = await signedIn()
      const button = page
        .locator('aside')
        .getByRole('button', { name: opener, exact: false })
        .first()
      await button.focus()
      await page.keyboard.press('Enter')
      const opened = page.getByRole('dialog', { name: dialog })
      await opened.waitFor()
      const focusInside = () =>
        opened.evaluate((element) => element.contains(document.activeElement))
      await expect.poll(focusInside).toBe(true)
      for (const key of ['Tab', 'Tab', 'Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab']) {
        await page.keyboard.press(key)
        expect(await focusInside()).toBe(true)
      }
      await page.keyboard.press('Escape')
      await opened.waitFor({ state: 'detached' })
      await expect
        .poll(() => button.evaluate((element) => element === document.activeElement))
        .toBe(true)
      await context.close()
    },
  )

  it.each(['light', 'dark'])('renders the shell in %s mode', async (theme) => {
    const { page, context } = await signedIn({ storage: { 'kovalin:theme': theme } })
    await page.evaluate(() => document.fonts.ready)
    await page.locator('aside').getByRole('button', { name: 'Notifications' }).click()
    await page.getByRole('dialog', { name: 'Notifications' }).waitFor()
    await page.waitForTimeout(250)
    await page.screenshot({ path: screenshotPath(`shell-${theme}.png`) })
    await page.keyboard.press('Escape')
    await page.keyboard.press('Control+k')
    await palette(page).waitFor()
    await page.screenshot({ path: screenshotPath(`palette-${theme}.png`) })
    await context.close()
  })
})
