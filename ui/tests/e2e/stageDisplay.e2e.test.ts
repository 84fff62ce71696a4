import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest'
import type { BrowserContext, Page } from 'playwright-core'
import { startHarness, type E2eHarness } from './harness'
import { startOfflineSignedIn } from './screens'
import { eventually } from './testBed'
import { MORNING_HYMN } from '../support/serviceItems'

/** A custom song of three sections and a text, as earlier sessions stored the song. */
const LIBRARY = {
  'kovalin:custom-songs': JSON.stringify([MORNING_HYMN]),
}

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

/** A signed-in operator (offline session) with the hymn live as a service's only item. */
async function operatorWithLiveHymn(): Promise<Page> {
  context = await harness.browser.newContext({ viewport: { width: 1280, height: 800 } })
  await startOfflineSignedIn(context)
  await context.addInitScript((entries) => {
    if (window.localStorage.getItem('kovalin:custom-songs')) return
    for (const [key, value] of Object.entries(entries)) window.localStorage.setItem(key, value)
  }, LIBRARY)
  const uiHost = new URL(harness.baseUrl).host
  await context.route(
    (url) => url.host !== uiHost,
    (route) => route.abort('connectionrefused'),
  )
  const page = await context.newPage()
  await page.goto(`${harness.baseUrl}/index.html#/presenter`)
  await page.getByRole('tab', { name: 'Songs' }).click()
  await page.getByRole('button', { name: 'Add Morning hymn to service' }).click()
  await page.getByRole('tab', { name: 'Services' }).click()
  await page.locator('.service-item__main', { hasText: 'Morning hymn' }).click()
  await eventually(() => page.getByTestId('slide-counter').textContent()).toContain('1 / 3')
  return page
}

/** Opens the stage display from the presenter screen: a window of its own in a browser. */
async function openStage(operator: Page): Promise<Page> {
  const opening = operator.context().waitForEvent('page')
  await operator.getByRole('button', { name: 'Open stage display' }).click()
  const stage = await opening
  await stage.getByTestId('stage-view').waitFor()
  return stage
}

// The text as written, before the stage's styles set some of it in capitals.
const shown = async (stage: Page, testId: string) =>
  ((await stage.getByTestId(testId).textContent()) ?? '').trim()

describe('the stage display in a browser', () => {
  it('follows the operator’s steps and shows the message sent to it', async () => {
    const operator = await operatorWithLiveHymn()
    const stage = await openStage(operator)

    await eventually(() => shown(stage, 'stage-current')).toContain('Morning has broken')
    await eventually(() => shown(stage, 'stage-next')).toContain('Praise with elation')
    expect(await shown(stage, 'stage-position')).toBe('Morning hymn · 1 of 3')
    expect(await shown(stage, 'stage-elapsed')).toMatch(/^\d\d:\d\d$/)
    expect(await shown(stage, 'stage-clock')).toMatch(/\d\d/)

    await operator.getByRole('button', { name: 'Next', exact: true }).click()
    await eventually(() => shown(stage, 'stage-current')).toContain('Praise with elation')
    await eventually(() => shown(stage, 'stage-next')).toContain('Sweet the rain')

    await operator.getByLabel('Message to the stage').fill('  Please   come forward ')
    await operator.getByRole('button', { name: 'Send', exact: true }).click()
    await eventually(() => shown(stage, 'stage-message')).toBe('Please come forward')
    await operator.getByRole('button', { name: 'Wrap up', exact: true }).click()
    await eventually(() => shown(stage, 'stage-message')).toBe('Wrap up')
    await operator.getByRole('button', { name: 'Clear', exact: true }).click()
    await eventually(() => stage.getByTestId('stage-message').count()).toBe(0)

    // A presenter key pressed on the stage steps the operator's presentation.
    await stage.keyboard.press('ArrowRight')
    await eventually(() => operator.getByTestId('slide-counter').textContent()).toContain('3 / 3')
    await eventually(() => shown(stage, 'stage-current')).toContain('Sweet the rain')
  })

  it('shows the last slide’s end and a blanked screen', async () => {
    const operator = await operatorWithLiveHymn()
    const stage = await openStage(operator)
    await operator.locator('.presenter-controls__slides button').last().click()
    await eventually(() => shown(stage, 'stage-next')).toContain('End of service')
    await operator.locator('.presenter-controls').getByRole('button', { name: 'Blank' }).click()
    await eventually(() => stage.getByText('Blank', { exact: true }).count()).toBe(1)
    // A stage opened later is told what is live at once.
    await stage.close()
    const again = await openStage(operator)
    await eventually(() => shown(again, 'stage-current')).toContain('Sweet the rain')
    await eventually(() => again.getByText('Blank', { exact: true }).count()).toBe(1)
  })
})
