import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest'
import type { BrowserContext, Page } from 'playwright-core'
import { MEETING_SUMMARY, verse } from '../support/presenterSlides'
import { pageStore, startHarness, type E2eHarness } from './harness'

let harness: E2eHarness
let context: BrowserContext

beforeAll(async () => {
  harness = await startHarness()
})

afterAll(async () => {
  await harness?.close()
})

afterEach(async () => {
  await context?.close()
})

const GENESIS = [
  verse(1, 'In the beginning God created the heaven and the earth.'),
  verse(2, 'And the earth was without form, and void.'),
  verse(3, 'And God said, Let there be light: and there was light.'),
]

/**
 * Two pages of one profile, as the operator and display windows share one web context:
 * the operator on a screen that needs no account, the display at its own route.
 */
async function openWindows(): Promise<{ operator: Page; display: Page }> {
  context = await harness.browser.newContext({ viewport: { width: 960, height: 540 } })
  await context.addInitScript(() => {
    window.localStorage.setItem(
      'kovalin:bible-preferences',
      JSON.stringify({ presenterBackground: 'gradient', presenterShowVerseRef: true }),
    )
  })
  const uiHost = new URL(harness.baseUrl).host
  await context.route(
    (url) => url.host !== uiHost,
    (route) => route.abort('connectionrefused'),
  )
  const operator = await context.newPage()
  await operator.goto(`${harness.baseUrl}/index.html#/download/desktop`)
  await operator.waitForFunction(`(${STORE}) !== undefined`)
  const display = await context.newPage()
  await display.goto(`${harness.baseUrl}/index.html#/presenter-display`)
  await display.getByTestId('presenter-display-root').waitFor()
  return { operator, display }
}

const STORE = pageStore('presenter')

/** Runs one operation on the operator's store and waits for what it returns. */
function drive(page: Page, operation: string, ...args: unknown[]): Promise<unknown> {
  return page.evaluate(`(${STORE}).${operation}(...${JSON.stringify(args)})`)
}

function displayText(display: Page): Promise<string> {
  return display.getByTestId('presenter-display-root').innerText()
}

function rootBackground(display: Page) {
  return display.getByTestId('presenter-stage').evaluate((root) => {
    const style = getComputedStyle(root)
    return { image: style.backgroundImage, colour: style.backgroundColor }
  })
}

describe('the display window in Chromium', () => {
  it('starts black, follows the operator and blanks to pure black over a gradient', async () => {
    const { operator, display } = await openWindows()
    expect(await display.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe(
      'rgb(0, 0, 0)',
    )
    expect((await displayText(display)).trim()).toBe('')

    await drive(operator, 'loadSlides', GENESIS)
    await display.getByText(GENESIS[0]!.text).waitFor()
    expect(await displayText(display)).toContain('Genesis 1:1')
    expect((await rootBackground(display)).image).toContain('linear-gradient')

    await drive(operator, 'next')
    await display.getByText(GENESIS[1]!.text).waitFor()
    await display.getByText(GENESIS[0]!.text).waitFor({ state: 'detached' })

    await drive(operator, 'toggleBlank')
    await display.getByText(GENESIS[1]!.text).waitFor({ state: 'detached' })
    expect(await rootBackground(display)).toEqual({ image: 'none', colour: 'rgb(0, 0, 0)' })

    await drive(operator, 'next')
    await display.getByText(GENESIS[1]!.text).waitFor()
  })

  it('paints the display document black before the app bundle has run', async () => {
    context = await harness.browser.newContext()
    let releaseBundle: () => void = () => undefined
    const bundleHeld = new Promise<void>((resolve) => (releaseBundle = resolve))
    await context.route(/\/assets\/index-[^/]+\.js$/, async (route) => {
      await bundleHeld
      await route.continue()
    })
    const display = await context.newPage()
    await display.goto(`${harness.baseUrl}/index.html#/presenter-display`, { waitUntil: 'commit' })
    await display.waitForFunction(
      () =>
        document.body !== null &&
        getComputedStyle(document.body).backgroundColor === 'rgb(0, 0, 0)',
    )
    expect(await display.evaluate(() => document.getElementById('app')?.children.length)).toBe(0)
    releaseBundle()
  })

  it('draws a notation slide with its own background and elements', async () => {
    const { operator, display } = await openWindows()
    await drive(operator, 'loadSlides', [MEETING_SUMMARY])
    const canvas = display.getByTestId('notation-slide-canvas')
    await canvas.getByText('Meeting Summary').waitFor()
    const look = await canvas.evaluate((stage) => {
      const box = stage.getBoundingClientRect()
      const text = stage.firstElementChild as HTMLElement
      const style = getComputedStyle(text)
      return {
        ratio: box.width / box.height,
        background: getComputedStyle(stage).backgroundColor,
        left: (text.getBoundingClientRect().left - box.left) / box.width,
        fontPx: parseFloat(style.fontSize),
        // Laid out on the unscaled stage; the box above is what the window shows of it.
        height: (stage as HTMLElement).offsetHeight,
        weight: style.fontWeight,
      }
    })
    expect(look.ratio).toBeCloseTo(16 / 9, 2)
    expect(look.background).toBe('rgb(248, 250, 252)')
    expect(look.left).toBeCloseTo(0.1, 2)
    expect(look.fontPx).toBeCloseTo((74 / 1080) * look.height, 1)
    expect(look.weight).toBe('700')
  })

  it('Escape in a browser display leaves the operator’s own overlay open', async () => {
    const { operator, display } = await openWindows()
    await drive(operator, 'loadSlides', GENESIS)
    await drive(operator, 'openDisplayWindow', 1)
    await drive(operator, 'toggleBlank')
    await display.getByText(GENESIS[0]!.text).waitFor({ state: 'detached' })
    await display.keyboard.press('Escape')
    // A key after it reaches the operator after anything Escape could have sent.
    await display.keyboard.press('ArrowRight')
    await operator.waitForFunction(`(${STORE}).isBlanked === false`)
    // Only the desktop host says that a display window went; outside it the overlay is the display.
    expect(await operator.evaluate(`(${STORE}).session.overlayOpen`)).toBe(true)
  })
})
