import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest'
import type { BrowserContext, Locator, Page } from 'playwright-core'
import { LONGEST_VERSES } from '../support/longestVerses'
import { verse } from '../support/presenterSlides'
import { pageStore, startHarness, type E2eHarness } from './harness'
import { startOfflineSignedIn } from './screens'

let harness: E2eHarness
let context: BrowserContext | undefined

beforeAll(async () => {
  harness = await startHarness()
})

afterAll(async () => {
  await harness?.close()
})

afterEach(async () => {
  await context?.close()
  context = undefined
})

const PRESENTER = pageStore('presenter')
const PREFERENCES = pageStore('biblePreferences')
const MIN_TEXT_PX = 52

const eventually = <T>(read: () => T | Promise<T>) => expect.poll(read, { timeout: 15_000 })

/**
 * The operator on the presenter screen (signed in from an earlier session) and a display page
 * of the same profile, as the two windows of the app share one web context.
 */
async function openOperatorAndDisplay(preferences: Record<string, unknown> = {}) {
  context = await harness.browser.newContext({ viewport: { width: 1280, height: 800 } })
  await startOfflineSignedIn(context)
  await context.addInitScript(
    (record) => {
      if (window.localStorage.getItem('kovalin:bible-preferences') === null) {
        window.localStorage.setItem('kovalin:bible-preferences', record)
      }
    },
    JSON.stringify({ presenterBackground: 'navy', presenterShowVerseRef: true, ...preferences }),
  )
  const uiHost = new URL(harness.baseUrl).host
  await context.route(
    (url) => url.host !== uiHost,
    (route) => route.abort('connectionrefused'),
  )
  const operator = await context.newPage()
  await operator.goto(`${harness.baseUrl}/index.html#/presenter`)
  await operator.getByTestId('presenter-preview').waitFor()
  const display = await context.newPage()
  await display.setViewportSize({ width: 1024, height: 768 })
  await display.goto(`${harness.baseUrl}/index.html#/presenter-display`)
  await display.getByTestId('presenter-display-root').waitFor()
  return { operator, display }
}

const present = (operator: Page, slides: unknown[]) =>
  operator.evaluate(`(${PRESENTER}).loadSlides(${JSON.stringify(slides)})`)

const displayText = (display: Page) =>
  display.getByTestId('presenter-display-root').getByTestId('presenter-slide-text')
const previewText = (operator: Page) =>
  operator.getByTestId('presenter-preview').getByTestId('presenter-slide-text')

/** The slide's text box as drawn: its fitted size, whether it overflows, and its line starts. */
function drawnText(textBox: Locator) {
  return textBox.evaluate(async (box) => {
    await document.fonts.ready
    const main = box.querySelector('[data-testid="presenter-slide-main-text"]')!
    const node = main.firstChild!
    const range = document.createRange()
    const lineStarts: number[] = []
    let lastTop = -Infinity
    for (const word of (node.textContent ?? '').matchAll(/\S+/g)) {
      range.setStart(node, word.index)
      range.setEnd(node, word.index + 1)
      const top = range.getBoundingClientRect().top
      if (top > lastTop + 1) lineStarts.push(word.index)
      lastTop = top
    }
    return {
      textPx: Number(box.getAttribute('data-text-px')),
      overflows: box.scrollHeight > box.clientHeight,
      lineStarts,
    }
  })
}

describe('the display and the operator’s preview', () => {
  it.each(LONGEST_VERSES)(
    'draw $label at the largest size with the same line breaks, nothing cut off',
    async (longest) => {
      const { operator, display } = await openOperatorAndDisplay({
        presenterFontScale: 'auditorium',
      })
      const slide = { ...verse(1, longest.text), book: longest.book, verse: longest.verse }
      await present(operator, [slide])
      await displayText(display).waitFor()
      await previewText(operator).waitFor()
      // Fonts load at their own pace; each one that lands fits the text again.
      await eventually(async () => {
        const [shown, previewed] = await Promise.all([
          drawnText(displayText(display)),
          drawnText(previewText(operator)),
        ])
        return { ...shown, same: JSON.stringify(shown) === JSON.stringify(previewed) }
      }).toMatchObject({ overflows: false, same: true })
      const shown = await drawnText(displayText(display))
      expect(shown.textPx).toBeGreaterThanOrEqual(MIN_TEXT_PX)
      expect(shown.textPx).toBeLessThan(96)
      expect(shown.lineStarts.length).toBeGreaterThan(5)
    },
  )

  it('a change of look reaches the open display at once', async () => {
    const { operator, display } = await openOperatorAndDisplay({ presenterFontScale: 'large' })
    await present(operator, [verse(1, 'In the beginning God created the heaven and the earth.')])
    await display.getByText('Genesis 1:1').waitFor()
    expect((await drawnText(displayText(display))).textPx).toBe(80)
    const stageBackground = () =>
      display
        .getByTestId('presenter-stage')
        .evaluate((stage) => getComputedStyle(stage).backgroundImage)
    const before = await stageBackground()

    await operator.evaluate(`(${PREFERENCES}).setPresenterFontScale('auditorium')`)
    await eventually(async () => (await drawnText(displayText(display))).textPx).toBe(96)
    await operator.evaluate(`(${PREFERENCES}).setPresenterBackground('gradient')`)
    await eventually(stageBackground).not.toBe(before)
    expect(await stageBackground()).toContain('linear-gradient')
    await operator.evaluate(`(${PREFERENCES}).setPresenterShowVerseRef(false)`)
    await display.getByText('Genesis 1:1').waitFor({ state: 'detached' })
  })

  it('clearing the text keeps the background; a black blank drops it; the pointer is hidden', async () => {
    const { operator, display } = await openOperatorAndDisplay({ presenterBackground: 'gradient' })
    await present(operator, [verse(1, 'Let there be light.')])
    await display.getByText('Let there be light.').waitFor()
    const stage = display.getByTestId('presenter-stage')
    const backgroundImage = () => stage.evaluate((box) => getComputedStyle(box).backgroundImage)
    expect(
      await display
        .getByTestId('presenter-display-root')
        .evaluate((root) => getComputedStyle(root).cursor),
    ).toBe('none')

    await operator.keyboard.press('c')
    await display.getByText('Let there be light.').waitFor({ state: 'detached' })
    expect(await backgroundImage()).toContain('linear-gradient')
    await operator.getByText('Text cleared').waitFor()

    await operator.keyboard.press('.')
    await operator.getByText('Screen blanked').waitFor()
    await eventually(backgroundImage).toBe('none')

    await operator.keyboard.press('ArrowRight')
    await display.getByText('Let there be light.').waitFor()
    expect(await backgroundImage()).toContain('linear-gradient')
  })
})
