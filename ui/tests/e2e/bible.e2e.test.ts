import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { BrowserContext, Page } from 'playwright-core'
import { pointUiAt, settingsFor, startAccountService, type AccountService } from './accountService'
import { memberUser } from '../support/users'
import { startHarness, type E2eHarness } from './harness'
import { startOfflineSignedIn } from './screens'

let harness: E2eHarness
let service: AccountService

beforeAll(async () => {
  ;[harness, service] = await Promise.all([startHarness(), startAccountService()])
})

afterAll(async () => {
  await service?.close()
  await harness?.close()
})

interface Reader {
  page: Page
  context: BrowserContext
  passageRequests: string[]
  pageErrors: string[]
}

/**
 * A signed-in reader (an offline session: the account API is out of reach) whose passage
 * requests reach the real account service on its free port.
 */
async function openReader(): Promise<Reader> {
  const context = await harness.browser.newContext()
  await startOfflineSignedIn(context)
  await pointUiAt(context, service)
  const passageRequests: string[] = []
  const uiHost = new URL(harness.baseUrl).host
  const passageBase = `${settingsFor(service).bibleApiBaseUrl}/`
  await context.route(
    (url) => url.host !== uiHost,
    async (route) => {
      const url = route.request().url()
      if (!url.startsWith(passageBase)) return route.abort('connectionrefused')
      passageRequests.push(url.slice(passageBase.length))
      return route.continue()
    },
  )
  const page = await context.newPage()
  const pageErrors: string[] = []
  page.on('pageerror', (error) => pageErrors.push(error.message))
  await page.goto(`${harness.baseUrl}/index.html#/bible`)
  return { page, context, passageRequests, pageErrors }
}

/** Page loads, lazy screen chunks and real requests take a while on a busy machine. */
const eventually = <T>(read: () => T | Promise<T>) => expect.poll(read, { timeout: 15_000 })

const verses = (page: Page) => page.locator('.bible-verse')
const verse = (page: Page, number: number) => page.locator(`.bible-verse[data-verse="${number}"]`)

async function searchFor(page: Page, query: string) {
  const field = page.getByPlaceholder('Try John 3:16, Psalm 23, or keywords in this chapter…')
  if (!(await field.isVisible())) await page.getByRole('button', { name: 'Search Bible' }).click()
  await field.fill(query)
}

describe('the Bible reader in Chromium, through the account service passage API', () => {
  it('opens on Genesis 1 read from the service', async () => {
    const { page, context, passageRequests, pageErrors } = await openReader()
    await eventually(() => verses(page).count()).toBe(3)
    await expect(verse(page, 1).textContent()).resolves.toBe(
      '1In the beginning God created the heaven and the earth.',
    )
    await expect(page.locator('.bible-chapter-bar__title').textContent()).resolves.toBe('Genesis 1')
    await expect(page.locator('h1').textContent()).resolves.toBe('Bible')
    expect(passageRequests).toEqual(['genesis+1?translation=kjv'])
    await expect(page.getByRole('button', { name: 'Previous chapter' }).isDisabled()).resolves.toBe(
      true,
    )
    expect(pageErrors).toEqual([])
    await context.close()
  })

  it('finds John 3:16 as one verse and opens it selected in its chapter', async () => {
    const { page, context } = await openReader()
    await eventually(() => verses(page).count()).toBe(3)
    await searchFor(page, 'John 3:16')
    const results = page.locator('.bible-search__result')
    await eventually(() => results.count()).toBe(1)
    const reference = await results.first().locator('.bible-search__reference').innerText()
    expect(reference).toBe('John 3:16')
    await results.first().click()
    await eventually(() => page.locator('.bible-chapter-bar__title').textContent()).toBe('John 3')
    await eventually(() => verse(page, 16).getAttribute('class')).toContain('bible-verse--selected')
    // The search panel closes (after its fade).
    await eventually(() => results.count()).toBe(0)
    await context.close()
  })

  it('lists a whole psalm for "ps 23" and searches the open chapter for words', async () => {
    const { page, context } = await openReader()
    await eventually(() => verses(page).count()).toBe(3)
    await searchFor(page, 'ps 23')
    await eventually(() => page.locator('.bible-search__result').count()).toBe(6)
    await searchFor(page, 'light')
    await eventually(() => page.locator('.bible-search__result').count()).toBe(1)
    await searchFor(page, 'manna')
    await eventually(() => page.locator('.bible-search__state').textContent()).toBe(
      'No matches in this chapter. Try a reference like John 3:16, or different wording.',
    )
    await context.close()
  })

  it('keeps a highlight and a note across a reload, and a second swatch click removes it', async () => {
    const { page, context } = await openReader()
    await eventually(() => verses(page).count()).toBe(3)
    await verse(page, 2).click({ button: 'right' })
    await expect(page.getByRole('menu', { name: 'Genesis 1:2' }).isVisible()).resolves.toBe(true)
    await page.getByRole('button', { name: 'Yellow' }).click()
    await eventually(() => verse(page, 2).getAttribute('class')).toContain('bible-verse--yellow')

    await verse(page, 2).click({ button: 'right' })
    await page.getByRole('menuitem', { name: 'Make a note' }).click()
    await expect(
      page.getByRole('dialog', { name: 'Note — Genesis 1:2' }).isVisible(),
    ).resolves.toBe(true)
    await page.getByPlaceholder('Write your reflection or note here…').fill('Before the light')
    await page.getByRole('button', { name: 'Save note' }).click()

    await page.reload()
    await eventually(() => verse(page, 2).getAttribute('class')).toContain('bible-verse--yellow')
    const stored = await page.evaluate(
      (key) => JSON.parse(window.localStorage.getItem(key) ?? 'null') as unknown,
      `kovalin:verse-annotations:${memberUser.id}`,
    )
    expect(stored).toEqual({
      highlights: { 'Genesis.1.2': 'yellow' },
      savedVerses: [],
      notes: { 'Genesis.1.2': 'Before the light' },
    })

    await verse(page, 2).click({ button: 'right' })
    await page.getByRole('button', { name: 'Yellow' }).click()
    await eventually(() => verse(page, 2).getAttribute('class')).not.toContain('bible-verse--')
    await context.close()
  })

  it('shows hover and selection over a highlight, each layer in its own colour', async () => {
    const { page, context } = await openReader()
    await eventually(() => verses(page).count()).toBe(3)
    await verse(page, 2).click({ button: 'right' })
    await page.getByRole('button', { name: 'Yellow' }).click()
    await eventually(() => verse(page, 2).getAttribute('class')).toContain('bible-verse--yellow')
    const layers = (number: number) =>
      verse(page, number).evaluate((element) => {
        const style = getComputedStyle(element)
        return { colour: style.backgroundColor, image: style.backgroundImage }
      })
    const yellow = 'rgba(250, 204, 21, 0.3)'
    const selection = 'linear-gradient(rgba(245, 179, 71, 0.32), rgba(245, 179, 71, 0.18))'

    await page.mouse.move(0, 0)
    await eventually(() => layers(2)).toEqual({ colour: yellow, image: 'none' })
    await verse(page, 2).hover()
    await eventually(() => layers(2)).toEqual({
      colour: yellow,
      image: expect.stringMatching(/^linear-gradient/),
    })
    await verse(page, 2).click()
    await page.mouse.move(0, 0)
    await eventually(() => layers(2)).toEqual({ colour: yellow, image: selection })
    await verse(page, 3).click()
    await page.mouse.move(0, 0)
    await eventually(() => layers(3)).toEqual({ colour: 'rgba(0, 0, 0, 0)', image: selection })
    await context.close()
  })

  it('sets dark ink on sepia paper in the dark theme', async () => {
    const { page, context } = await openReader()
    await page.evaluate(() => window.localStorage.setItem('kovalin:theme', 'dark'))
    await page.reload()
    await eventually(() => verses(page).count()).toBe(3)
    await page.getByRole('button', { name: 'Reading appearance' }).click()
    await page.getByRole('button', { name: 'Sepia' }).click()
    const inks = () =>
      page.evaluate(() => {
        const colourOf = (selector: string) => {
          const element = document.querySelector(selector)
          return element ? getComputedStyle(element).color : null
        }
        return {
          dark: document.documentElement.classList.contains('dark'),
          page: colourOf('.bible-page'),
          number: colourOf('.bible-page__number'),
          eyebrow: colourOf('.bible-page__eyebrow'),
          verse: colourOf('.bible-verse'),
        }
      })
    await eventually(inks).toEqual({
      dark: true,
      page: 'rgb(44, 36, 22)',
      number: 'rgb(44, 36, 22)',
      eyebrow: 'rgb(107, 93, 69)',
      verse: 'rgb(44, 36, 22)',
    })
    await context.close()
  })

  it('applies the reading appearance and stops the motion background under reduced motion', async () => {
    const { page, context } = await openReader()
    await eventually(() => verses(page).count()).toBe(3)
    await page.getByRole('button', { name: 'Reading appearance' }).click()
    await page.getByRole('button', { name: 'Sepia' }).click()
    await page.getByRole('button', { name: 'Large' }).click()
    const pageStyle = () =>
      page.locator('.bible-page').evaluate((element) => {
        const style = getComputedStyle(element)
        return { background: style.backgroundColor, fontSize: style.fontSize }
      })
    // 1.22rem of the 14 px root size.
    await eventually(pageStyle).toEqual({
      background: 'rgba(244, 236, 216, 0.9)',
      fontSize: '17.08px',
    })

    const animationName = () =>
      page.evaluate(() => {
        const element = document.createElement('div')
        element.className = 'kovalin-motion-background'
        document.body.append(element)
        const name = getComputedStyle(element).animationName
        element.remove()
        return name
      })
    await page.emulateMedia({ reducedMotion: 'no-preference' })
    await expect(animationName()).resolves.toBe('kovalin-motion-background')
    await page.emulateMedia({ reducedMotion: 'reduce' })
    await expect(animationName()).resolves.toBe('none')
    await context.close()
  })
})
