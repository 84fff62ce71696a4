import { readFile } from 'node:fs/promises'
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest'
import type { BrowserContext, Page } from 'playwright-core'
import { pointUiAt, settingsFor, startAccountService, type AccountService } from './accountService'
import { writeBibleDatabase, type BibleDatabase } from './bibleDatabase'
import { startHarness, type E2eHarness } from './harness'
import { startOfflineSignedIn } from './screens'
import { eventually } from './testBed'
import { MEETING_SUMMARY } from '../support/presenterSlides'
import { MORNING_HYMN } from '../support/serviceItems'

const JOHN_3 = Array.from({ length: 18 }, (_, i) => `John three, verse ${i + 1}.`)

/** A deck of two slides and a custom song of three sections, as earlier sessions stored them. */
const LIBRARY = {
  'kovalin:notations:v1': JSON.stringify([
    {
      id: 'deck-notices',
      title: 'Notices',
      slides: [
        { ...MEETING_SUMMARY, verseRef: 'notation-a', title: 'Welcome slide' },
        { ...MEETING_SUMMARY, verseRef: 'notation-b', title: 'Rota slide' },
      ],
      createdAt: '2026-12-01T10:00:00.000Z',
      updatedAt: '2026-12-01T10:00:00.000Z',
    },
  ]),
  'kovalin:custom-songs': JSON.stringify([MORNING_HYMN]),
}

let harness: E2eHarness
let service: AccountService
let bible: BibleDatabase
let context: BrowserContext | undefined

beforeAll(async () => {
  bible = await writeBibleDatabase([{ book: 'John', bookShort: 'JHN', chapter: 3, verses: JOHN_3 }])
  ;[harness, service] = await Promise.all([
    startHarness(),
    startAccountService({ KOVALIN_BIBLE_DB: bible.file }),
  ])
})

afterAll(async () => {
  await service?.close()
  await harness?.close()
  await bible?.remove()
})

afterEach(async () => {
  await context?.close()
  context = undefined
})

/**
 * A signed-in operator (an offline session: the account API is out of reach) whose library holds
 * the deck and the song, and whose passage requests reach the test's Bible text service.
 */
async function openOperator(): Promise<Page> {
  context = await harness.browser.newContext({ viewport: { width: 1280, height: 800 } })
  await startOfflineSignedIn(context)
  await pointUiAt(context, service)
  await context.addInitScript((entries) => {
    if (window.localStorage.getItem('kovalin:custom-songs')) return
    for (const [key, value] of Object.entries(entries)) window.localStorage.setItem(key, value)
  }, LIBRARY)
  const uiHost = new URL(harness.baseUrl).host
  const passageBase = `${settingsFor(service).bibleApiBaseUrl}/`
  await context.route(
    (url) => url.host !== uiHost && !url.href.startsWith(passageBase),
    (route) => route.abort('connectionrefused'),
  )
  const page = await context.newPage()
  await page.goto(`${harness.baseUrl}/index.html#/presenter`)
  await page.getByPlaceholder('Search books…').waitFor()
  return page
}

const counter = (page: Page) => page.getByTestId('slide-counter').textContent()
const preview = (page: Page) => page.getByTestId('presenter-preview').innerText()
const itemTitles = (page: Page) =>
  page.locator('[data-testid="service-item"] .service-item__title').allTextContents()
const liveItem = (page: Page) =>
  page.locator('.service-item__main[aria-current="true"] .service-item__title').textContent()

async function addPassage(page: Page, from: number, to: number): Promise<void> {
  await page.getByPlaceholder('Search books…').fill('john')
  await page.getByRole('button', { name: 'John 21 ch', exact: true }).click()
  await page.getByRole('button', { name: '3', exact: true }).click()
  await page.getByText('Chapter loaded').waitFor()
  await page.getByLabel('Verses').fill(String(from))
  await page.getByLabel('to', { exact: true }).fill(String(to))
  await page.getByRole('button', { name: 'Add to service' }).click()
}

async function openTab(page: Page, name: string): Promise<void> {
  await page.getByRole('tab', { name }).click()
}

describe('the running order in the presenter', () => {
  it('builds a service of a passage, a song and a deck, reorders it by keys and steps across items', async () => {
    const page = await openOperator()
    await addPassage(page, 16, 17)
    await page.getByText('Added to service').first().waitFor()
    await openTab(page, 'Songs')
    await page.getByRole('button', { name: 'Add Morning hymn to service' }).click()
    await openTab(page, 'Decks')
    await page.getByRole('button', { name: 'Add Notices to service' }).click()
    await openTab(page, 'Services')
    await eventually(() => itemTitles(page)).toEqual([
      'John 3:16–17 (KJV)',
      'Morning hymn',
      'Notices',
    ])

    // Alt+Up moves the focused item, which keeps the focus for the next press.
    await page.locator('.service-item__main', { hasText: 'Notices' }).focus()
    await page.keyboard.press('Alt+ArrowUp')
    await eventually(() => itemTitles(page)).toEqual([
      'John 3:16–17 (KJV)',
      'Notices',
      'Morning hymn',
    ])
    await page.keyboard.press('Alt+ArrowUp')
    await page.keyboard.press('Alt+ArrowDown')
    await eventually(() => itemTitles(page)).toEqual([
      'John 3:16–17 (KJV)',
      'Notices',
      'Morning hymn',
    ])

    // A dragged item takes the place of the one it is dropped on.
    const rows = page.locator('ol[aria-label="Running order"] > li')
    await rows.nth(2).dragTo(rows.nth(0))
    await eventually(() => itemTitles(page)).toEqual([
      'Morning hymn',
      'John 3:16–17 (KJV)',
      'Notices',
    ])
    await rows.nth(0).dragTo(rows.nth(2))
    await eventually(() => itemTitles(page)).toEqual([
      'John 3:16–17 (KJV)',
      'Notices',
      'Morning hymn',
    ])

    await page.locator('.service-item__main', { hasText: 'John 3:16' }).click()
    await eventually(() => counter(page)).toBe('1 / 7')
    await eventually(() => preview(page)).toContain(JOHN_3[15])
    expect(await liveItem(page)).toBe('John 3:16–17 (KJV)')

    const next = page.getByRole('button', { name: 'Next', exact: true })
    await next.click()
    await eventually(() => page.getByTestId('next-slide').innerText()).toContain('Next: Notices')
    await next.click()
    await eventually(() => counter(page)).toBe('3 / 7')
    await eventually(() => liveItem(page)).toBe('Notices')
    await page.getByRole('button', { name: 'Prev', exact: true }).click()
    await eventually(() => liveItem(page)).toBe('John 3:16–17 (KJV)')
    await eventually(() => preview(page)).toContain(JOHN_3[16])

    // A slide of an item goes live from the item's list of slides.
    await page.getByRole('button', { name: 'Show slides of Morning hymn' }).click()
    await page.locator('.service-item__slide', { hasText: 'Verse 2' }).click()
    await eventually(() => counter(page)).toBe('7 / 7')

    // The service is kept: a new window finds it, and deletes it after asking.
    await page.reload()
    await openTab(page, 'Services')
    const row = page.locator('.service-list__row')
    await eventually(() => row.innerText()).toContain('3 items')
    await page.getByRole('button', { name: /^Delete / }).click()
    const dialog = page.getByRole('dialog', { name: 'Delete service?' })
    await dialog.getByRole('button', { name: 'Delete' }).click()
    await page.getByText('No services yet').waitFor()
    expect(await row.count()).toBe(0)
  })

  it('exports a service to a file, imports it back, and refuses a file from a newer version', async () => {
    const page = await openOperator()
    await addPassage(page, 1, 2)
    await openTab(page, 'Services')
    await page.getByRole('textbox', { name: 'Service name' }).fill('Carol service')
    await page.keyboard.press('Enter')
    const downloading = page.waitForEvent('download')
    await page.getByRole('button', { name: 'Export service' }).click()
    const download = await downloading
    expect(download.suggestedFilename()).toBe('Carol service.kovalin-service.json')
    const text = await readFile(await download.path(), 'utf8')
    const file = JSON.parse(text) as { format: string; version: number; service: unknown }
    expect(file).toMatchObject({ format: 'kovalin-service', version: 1 })

    await page.getByRole('button', { name: 'All services' }).click()
    const chooser = page.getByTestId('service-import')
    await chooser.setInputFiles({
      name: 'newer.json',
      mimeType: 'application/json',
      buffer: Buffer.from(JSON.stringify({ ...file, version: 2 })),
    })
    await page
      .getByText(
        'This service file was made by a newer version of Kovalin (format version 2). Update Kovalin to open it.',
      )
      .waitFor()

    await chooser.setInputFiles({
      name: 'carols.json',
      mimeType: 'application/json',
      buffer: Buffer.from(text),
    })
    await page.getByText('Service imported').waitFor()
    await eventually(() => itemTitles(page)).toEqual(['John 3:1–2 (KJV)'])
    await page.getByRole('button', { name: 'All services' }).click()
    await eventually(() => page.locator('.service-list__title').allTextContents()).toEqual([
      'Carol service',
      'Carol service',
    ])
  })
})
