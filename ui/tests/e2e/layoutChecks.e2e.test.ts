import { describe, expect, it } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { pageStore } from './harness'
import { eventually, useTestBed } from './testBed'
import { newAccount } from './accountService'
import { expectLanding, openScreen, signIn } from './screens'
import { screenshotPath } from './screenshots'

// Layout faults seen at the default window size and at the smallest one, in both themes:
// each check measures what is drawn, and leaves a screenshot for people to look at.

const member = newAccount('Lois Grandmother')
const bed = useTestBed(member)

const SIZES = [
  { width: 1280, height: 800 },
  { width: 960, height: 640 },
] as const
const THEMES = ['light', 'dark'] as const
type Theme = (typeof THEMES)[number]

interface Box {
  x: number
  y: number
  width: number
  height: number
}

async function boxOf(locator: Locator): Promise<Box> {
  const box = await locator.boundingBox()
  if (box === null) throw new Error(`${locator.toString()} is not drawn`)
  return box
}

/** One signed-in window, moved between screens, themes and sizes without signing in again. */
async function signedInWindow() {
  const opened = await openScreen(bed.harness, bed.service, '#/login?redirect=/')
  await signIn(opened.page, member)
  await expectLanding(opened.page, '#/')
  return opened
}

async function show(page: Page, hash: string, theme: Theme, size: (typeof SIZES)[number]) {
  await page.setViewportSize(size)
  await page.evaluate(`${pageStore('ui')}.setTheme('${theme}')`)
  await page.evaluate((target) => (location.hash = target), hash)
  await expectLanding(page, hash)
}

const shot = (page: Page, name: string) => page.screenshot({ path: screenshotPath(name) })

/** The colour a box shows: its background laid over those of its ancestors, as 0–255 RGB. */
function shownBackground(page: Page, selector: string): Promise<[number, number, number]> {
  return page.evaluate((target) => {
    const channels = (element: Element) =>
      (getComputedStyle(element).backgroundColor.match(/[\d.]+/g) ?? []).map(Number)
    const layers: number[][] = []
    for (
      let node: Element | null = document.querySelector(target);
      node;
      node = node.parentElement
    ) {
      const [r = 0, g = 0, b = 0, a = 1] = channels(node)
      layers.push([r, g, b, a])
      if (a === 1) break
    }
    let shown = [255, 255, 255]
    for (const [r, g, b, a] of layers.reverse()) {
      shown = [r!, g!, b!].map((value, index) => value * a! + shown[index]! * (1 - a!))
    }
    return shown as [number, number, number]
  }, selector)
}

const lightness = ([r, g, b]: [number, number, number]) =>
  (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255

describe(
  'screens at 1280×800 and at the smallest window, in both themes',
  { timeout: 180_000 },
  () => {
    it('the Notations screen keeps its tabs on top of a visible inspector', async () => {
      const { page, context } = await signedInWindow()
      for (const size of SIZES) {
        for (const theme of THEMES) {
          await show(page, '#/notes', theme, size)
          const panel = page.locator('.notation-editor__panel')
          const tabs = panel.getByRole('tablist')
          const active = tabs.getByRole('tab', { selected: true })
          const slideHeading = panel.getByRole('heading', { name: 'Slide', exact: true })
          await eventually(() => slideHeading.count()).toBe(1)
          const [stage, panelBox, tabsBox, activeBox, heading] = await Promise.all([
            boxOf(page.locator('.stage')),
            boxOf(panel),
            boxOf(tabs),
            boxOf(active),
            boxOf(slideHeading),
          ])
          await shot(page, `notations-${theme}-${size.width}.png`)
          const at = `${theme} ${size.width}`
          // The strip is one row at the top of the column, its indicator under the tab's text.
          expect({ at, tabsTop: Math.round(tabsBox.y - panelBox.y) }).toEqual({ at, tabsTop: 0 })
          expect(tabsBox.height).toBeLessThan(48)
          expect(activeBox.y + activeBox.height).toBeLessThanOrEqual(tabsBox.y + tabsBox.height + 1)
          // The inspector follows at once and is on screen, beside the stage.
          expect(heading.y - (tabsBox.y + tabsBox.height)).toBeLessThan(32)
          expect(heading.y + heading.height).toBeLessThan(size.height)
          expect(panelBox.x).toBeGreaterThanOrEqual(stage.x + stage.width)
          expect(stage.width).toBeGreaterThan(240)
        }
      }
      await context.close()
    })

    it("the calendar's today column is a quiet tint of the theme's own background", async () => {
      const { page, context } = await signedInWindow()
      for (const size of SIZES) {
        for (const theme of THEMES) {
          await show(page, '#/calendar', theme, size)
          await eventually(() => page.locator('.week__column.is-today').count()).toBe(1)
          await shot(page, `calendar-${theme}-${size.width}.png`)
          const today = await shownBackground(page, '.week__column.is-today')
          const other = await shownBackground(page, '.week__column:not(.is-today)')
          const at = `${theme} ${size.width}`
          // Dark stays dark and light stays light; the tint still tells today apart.
          expect({ at, dark: lightness(today) < 0.5 }).toEqual({ at, dark: theme === 'dark' })
          expect(Math.abs(lightness(today) - lightness(other))).toBeLessThan(0.12)
          expect(today).not.toEqual(other)
          // A day chosen in the small month is marked the same way.
          await page.locator('.mini-month__day.is-outside').last().click()
          await eventually(() => page.locator('.mini-month__day.is-selected').count()).toBe(1)
          const chosen = await shownBackground(page, '.mini-month__day.is-selected')
          expect({ at, dark: lightness(chosen) < 0.5 }).toEqual({ at, dark: theme === 'dark' })
          await page.getByRole('button', { name: 'Today', exact: true }).click()
        }
      }
      await context.close()
    })

    it("the chosen Settings section is marked with the theme's own tint", async () => {
      const { page, context } = await signedInWindow()
      for (const theme of THEMES) {
        await show(page, '#/settings?section=storage', theme, SIZES[0])
        const chosen = '.settings-view__item--active'
        await eventually(() => page.locator(chosen).textContent()).toContain('Your data')
        await shot(page, `settings-${theme}-1280.png`)
        const marked = await shownBackground(page, chosen)
        const other = await shownBackground(
          page,
          '.settings-view__item:not(.settings-view__item--active)',
        )
        expect({ theme, dark: lightness(marked) < 0.5 }).toEqual({ theme, dark: theme === 'dark' })
        expect(marked).not.toEqual(other)
      }
      await context.close()
    })

    it("the dashboard's resources keep off the rail's edge and line up on the left", async () => {
      const { page, context } = await signedInWindow()
      for (const theme of THEMES) {
        await show(page, '#/', theme, SIZES[0])
        const rail = page.getByRole('complementary', { name: 'Help & resources' })
        const links = ['Documentation', 'Release notes'].map((name) =>
          rail.getByRole('button', { name }),
        )
        await eventually(() => links[0]!.count()).toBe(1)
        await shot(page, `dashboard-${theme}-1280.png`)
        const railBox = await boxOf(rail)
        const guide = await boxOf(rail.locator('.dashboard__guide'))
        const heading = await boxOf(rail.getByRole('heading', { name: 'Resources', exact: true }))
        expect(guide.x - railBox.x).toBeGreaterThanOrEqual(12)
        expect(heading.x - railBox.x).toBeGreaterThanOrEqual(12)
        for (const link of links) {
          const button = await boxOf(link)
          const icon = await boxOf(link.locator('svg'))
          expect(button.x - railBox.x).toBeGreaterThanOrEqual(12)
          expect(railBox.x + railBox.width - (button.x + button.width)).toBeGreaterThanOrEqual(12)
          // Its icon starts the row, as a list item's does, instead of sitting in the middle.
          expect(icon.x - button.x).toBeLessThan(16)
        }
      }
      await context.close()
    })
  },
)
