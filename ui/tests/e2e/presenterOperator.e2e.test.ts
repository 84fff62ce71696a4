import { fileURLToPath } from 'node:url'
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest'
import type { BrowserContext, Page, Route } from 'playwright-core'
import { pointUiAt, settingsFor, startAccountService, type AccountService } from './accountService'
import { writeBibleDatabase, type BibleDatabase } from './bibleDatabase'
import { startHarness, type E2eHarness } from './harness'
import { startOfflineSignedIn } from './screens'
import type { useLanguageSongsStore } from '@/stores/languageSongs.store'

const SAMPLE_PACK = fileURLToPath(
  new URL('../../../services/account/songpacks/sample', import.meta.url),
)

const numbered = (label: string, count: number) =>
  Array.from({ length: count }, (_, i) => `${label}, verse ${i + 1}.`)

const JOHN_3 = numbered('John three', 36)
JOHN_3[0] = 'There was a man of the Pharisees, named Nicodemus, a ruler of the Jews:'
JOHN_3[15] =
  'For God so loved the world, that he gave his only begotten Son, that whosoever believeth in him should not perish, but have everlasting life.'

let harness: E2eHarness
let service: AccountService
let bible: BibleDatabase
let context: BrowserContext | undefined

beforeAll(async () => {
  bible = await writeBibleDatabase([
    { book: 'John', bookShort: 'JHN', chapter: 1, verses: numbered('John one', 51) },
    { book: 'John', bookShort: 'JHN', chapter: 2, verses: numbered('John two', 25) },
    { book: 'John', bookShort: 'JHN', chapter: 3, verses: JOHN_3 },
  ])
  ;[harness, service] = await Promise.all([
    startHarness(),
    startAccountService({ KOVALIN_BIBLE_DB: bible.file, KOVALIN_SONGPACK_DIR: SAMPLE_PACK }),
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

/** Page loads, lazy screen chunks and real requests take a while on a busy machine. */
const eventually = <T>(read: () => T | Promise<T>) => expect.poll(read, { timeout: 15_000 })

/** How the test answers one passage request; by default the real service answers. */
type PassageHandler = (passage: string, route: Route) => Promise<void>

const passThrough: PassageHandler = (_passage, route) => route.continue()

/**
 * A signed-in operator (an offline session: the account API is out of reach) whose passage
 * requests reach the real account service on its free port, through `onPassage`, and whose
 * song-pack requests reach the service's stand-in repository.
 */
async function openOperator(onPassage: PassageHandler = passThrough): Promise<Page> {
  context = await harness.browser.newContext({ viewport: { width: 1400, height: 900 } })
  await startOfflineSignedIn(context)
  await pointUiAt(context, service)
  const uiHost = new URL(harness.baseUrl).host
  const settings = settingsFor(service)
  const passageBase = `${settings.bibleApiBaseUrl}/`
  const songPackBases = [settings.songPackApiBaseUrl, settings.songPackRawBaseUrl]
  await context.route(
    (url) => url.host !== uiHost,
    (route) => {
      const url = route.request().url()
      if (songPackBases.some((base) => url.startsWith(`${base}/`))) return route.continue()
      if (!url.startsWith(passageBase)) return route.abort('connectionrefused')
      const passage = new URL(url).pathname.split('/').pop() ?? ''
      return onPassage(passage, route)
    },
  )
  const page = await context.newPage()
  await page.goto(`${harness.baseUrl}/index.html#/presenter`)
  await page.getByPlaceholder('Search books…').waitFor()
  return page
}

async function chooseChapter(page: Page, chapter: number): Promise<void> {
  await page.getByPlaceholder('Search books…').fill('john')
  await page.getByRole('button', { name: 'John 21 ch', exact: true }).click()
  await page.getByRole('button', { name: String(chapter), exact: true }).click()
}

/** The app's root element, through which a test reaches a store of the running page. */
interface PiniaHost extends Element {
  __vue_app__: {
    config: {
      globalProperties: {
        $pinia: { _s: Map<string, ReturnType<typeof useLanguageSongsStore>> }
      }
    }
  }
}

const counter = (page: Page) => page.getByTestId('slide-counter').textContent()
const preview = (page: Page) => page.getByTestId('presenter-preview').innerText()

describe('the presenter operator screen in Chromium', () => {
  it('puts John 3 live and follows Next, a chosen verse and a clicker key', async () => {
    const page = await openOperator()
    await chooseChapter(page, 3)
    await page.getByText('Chapter loaded').waitFor()
    await eventually(() => preview(page)).toContain('John 3:1')
    expect(await preview(page)).toContain(JOHN_3[0])
    expect(await counter(page)).toBe('1 / 36')
    await expect(page.getByText('36 verses · tap to jump').isVisible()).resolves.toBe(true)

    await page.getByRole('button', { name: 'Next', exact: true }).click()
    await eventually(() => counter(page)).toBe('2 / 36')

    await page.locator('.scripture-panel__verse[data-index="15"]').click()
    await eventually(() => counter(page)).toBe('16 / 36')
    await eventually(() => preview(page)).toContain('John 3:16')

    // A clicker's PageDown reaches the operator screen when nothing is being typed.
    await page.keyboard.press('PageDown')
    await eventually(() => counter(page)).toBe('17 / 36')
    await page.keyboard.press('b')
    await page.getByText('Screen blanked').waitFor()
  })

  it('ends on chapter 2 when the slow answer for chapter 1 comes last', async () => {
    let releaseFirst: () => void = () => undefined
    const firstHeld = new Promise<void>((resolve) => (releaseFirst = resolve))
    let secondAnswered: () => void = () => undefined
    const secondDone = new Promise<void>((resolve) => (secondAnswered = resolve))
    const page = await openOperator(async (passage, route) => {
      if (passage === 'john+1') {
        await firstHeld
        // The page may have cancelled it meanwhile; then there is nothing left to answer.
        await route.continue().catch(() => undefined)
        return
      }
      await route.continue()
      if (passage === 'john+2') secondAnswered()
    })
    await chooseChapter(page, 1)
    await page.getByRole('button', { name: 'Back to books' }).click()
    await chooseChapter(page, 2)
    await secondDone
    await eventually(() => counter(page)).toBe('1 / 25')
    releaseFirst()
    await eventually(() => preview(page)).toContain('John two, verse 1.')
    expect(await page.getByRole('heading', { name: 'John 2', exact: true }).isVisible()).toBe(true)
    expect(await counter(page)).toBe('1 / 25')
  })

  it('keeps the live chapter when an answer holds no verses', async () => {
    const page = await openOperator((passage, route) =>
      passage === 'john+4'
        ? route.fulfill({ json: { reference: 'John 4', verses: [] } })
        : route.continue(),
    )
    await chooseChapter(page, 3)
    await page.locator('.scripture-panel__verse[data-index="15"]').click()
    await eventually(() => counter(page)).toBe('16 / 36')

    await page.getByRole('button', { name: 'Back to chapters' }).click()
    await page.getByRole('button', { name: '4', exact: true }).click()
    await page.getByText('Could not load chapter').waitFor()
    expect(await counter(page)).toBe('16 / 36')
    expect(await preview(page)).toContain('John 3:16')
  })

  it("moves the operator's presentation with the display window's keys", async () => {
    const page = await openOperator()
    await chooseChapter(page, 3)
    await eventually(() => counter(page)).toBe('1 / 36')
    const display = await context!.newPage()
    await display.goto(`${harness.baseUrl}/index.html#/presenter-display`)
    await display.getByTestId('presenter-display-root').waitFor()
    await page.getByRole('button', { name: 'Next', exact: true }).click()
    await display.getByText(JOHN_3[1]!).waitFor()

    await display.keyboard.press('PageDown')
    await eventually(() => counter(page)).toBe('3 / 36')
    await display.getByText(JOHN_3[2]!).waitFor()
    await display.keyboard.press('PageUp')
    await eventually(() => counter(page)).toBe('2 / 36')
  })

  it('adds a song, presents it, and keeps its place and blanking when the live song is shortened', async () => {
    const page = await openOperator()
    await page.getByRole('tab', { name: 'Songs' }).click()
    await page.getByRole('button', { name: 'Add song' }).click()
    const editor = page.getByRole('dialog', { name: 'Add song' })
    await editor.getByLabel('Title').fill('Morning Hymn')
    for (let added = 1; added < 6; added += 1) {
      await editor.getByRole('button', { name: 'Add section' }).click()
    }
    const lyrics = editor.getByPlaceholder('Paste lyrics here…')
    for (let i = 0; i < 6; i += 1) await lyrics.nth(i).fill(`Morning line ${i + 1}`)
    await editor.getByRole('button', { name: 'Save song' }).click()
    await page.getByText('Morning Hymn has been added to the library.').waitFor()

    await page.getByPlaceholder('Search songs…').fill('morning')
    await page.getByRole('button', { name: /^Morning Hymn/ }).click()
    await eventually(() => counter(page)).toBe('1 / 6')
    await page.getByRole('button', { name: 'Outro Morning line 6' }).click()
    await eventually(() => counter(page)).toBe('6 / 6')
    await page.getByRole('button', { name: 'Blank', exact: true }).click()
    await page.getByText('Screen blanked').waitFor()

    await page.getByRole('button', { name: 'Edit Morning Hymn' }).click()
    const edit = page.getByRole('dialog', { name: 'Edit song' })
    for (let removed = 0; removed < 2; removed += 1) {
      await edit.getByRole('button', { name: 'Remove section' }).last().click()
    }
    await edit.getByPlaceholder('Paste lyrics here…').nth(3).fill('Evening line 4')
    await edit.getByRole('button', { name: 'Save changes' }).click()
    await page.getByText('Morning Hymn has been updated.').waitFor()

    await eventually(() => counter(page)).toBe('4 / 4')
    expect(await page.getByText('Screen blanked').isVisible()).toBe(true)
    await page.getByRole('button', { name: 'Show', exact: true }).click()
    await eventually(() => preview(page)).toContain('Evening line 4')
  })

  it('lists a language pack from the stand-in repository and presents its songs in their script', async () => {
    const page = await openOperator()
    await page.getByRole('tab', { name: 'Songs' }).click()
    const status = await page.evaluate(async () => {
      // The pack downloads the way the Settings screen asks for it.
      const pinia = (document.querySelector('#app') as PiniaHost).__vue_app__.config
        .globalProperties.$pinia
      const packs = pinia._s.get('languageSongs')!
      await packs.downloadPack('Malayalam')
      return packs.packs.Malayalam.status
    })
    expect(status).toBe('ready')

    const songRow = (title: string) =>
      page.locator('.songs-panel__row', { has: page.getByText(title, { exact: true }) })
    await expect(songRow('Morning Hymn').innerText()).resolves.toMatch(/പ്രഭാത ഗീതം\s+tap to load/)
    await expect(songRow('God Is Love').innerText()).resolves.toContain('ദൈവം സ്നേഹം')
    // Pack songs are not the user's own: they can be edited (as a copy) but not deleted.
    expect(await page.getByRole('button', { name: 'Delete Morning Hymn' }).count()).toBe(0)

    await songRow('Morning Hymn')
      .getByRole('button', { name: /^Morning Hymn/ })
      .click()
    await page.getByText('Morning Hymn ready to present').waitFor()
    // The preview fades the old slide out before the new one comes in, so its text trails the counter.
    await eventually(() => preview(page)).toContain('പ്രഭാതത്തിൽ ഞാൻ ഉണരുന്നു')
    expect(await counter(page)).toBe('1 / 3')
    expect(await preview(page)).not.toContain('Prabhathathil')
    await eventually(() => songRow('Morning Hymn').innerText()).toContain('3 slides')
  })

  it('deletes a custom song only once the deletion is confirmed', async () => {
    const page = await openOperator()
    await page.getByRole('tab', { name: 'Songs' }).click()
    await page.getByRole('button', { name: 'Add song' }).click()
    const editor = page.getByRole('dialog', { name: 'Add song' })
    await editor.getByLabel('Title').fill('Evening Prayer')
    await editor.getByPlaceholder('Paste lyrics here…').fill('Abide with me')
    await editor.getByRole('button', { name: 'Save song' }).click()
    await page.getByText('Evening Prayer has been added to the library.').waitFor()
    const storedTitles = () =>
      page.evaluate(() =>
        (
          JSON.parse(localStorage.getItem('kovalin:custom-songs') ?? '[]') as { title: string }[]
        ).map((song) => song.title),
      )
    expect(await storedTitles()).toEqual(['Evening Prayer'])

    const confirm = page.getByRole('dialog', { name: 'Delete song?' })
    await page.getByRole('button', { name: 'Delete Evening Prayer' }).click()
    await confirm.getByRole('button', { name: 'Cancel' }).click()
    await confirm.waitFor({ state: 'detached' })
    expect(await storedTitles()).toEqual(['Evening Prayer'])

    await page.getByRole('button', { name: 'Delete Evening Prayer' }).click()
    await confirm.getByRole('button', { name: 'Delete', exact: true }).click()
    await page.getByText('Song deleted').waitFor()
    expect(await page.getByRole('button', { name: /^Evening Prayer/ }).count()).toBe(0)
    expect(await storedTitles()).toEqual([])
    // Built-in hymns offer no deletion at all.
    expect(await page.getByRole('button', { name: 'Delete Amazing Grace' }).count()).toBe(0)
  })

  it('outside the desktop app opens the in-window overlay, steps in it and closes on Escape', async () => {
    const page = await openOperator()
    await chooseChapter(page, 3)
    await eventually(() => counter(page)).toBe('1 / 36')
    await page.getByRole('button', { name: 'Open display' }).click()
    await page.getByText('Opening in fullscreen mode').waitFor()
    const overlay = page.getByTestId('presenter-overlay')
    await overlay.getByText(JOHN_3[0]!).waitFor()

    await page.keyboard.press('ArrowRight')
    await overlay.getByText(JOHN_3[1]!).waitFor()
    await page.keyboard.press('b')
    await overlay.getByText('BLANKED — click to show').click()
    await overlay.getByText(JOHN_3[1]!).waitFor()

    await page.keyboard.press('Escape')
    await overlay.waitFor({ state: 'detached' })
    expect(await counter(page)).toBe('2 / 36')
    expect(await page.getByRole('button', { name: 'Close display' }).count()).toBe(0)
  })
})
