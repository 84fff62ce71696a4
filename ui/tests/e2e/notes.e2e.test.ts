import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest'
import type { BrowserContext, Page } from 'playwright-core'
import {
  newAccount,
  pointUiAt,
  settingsFor,
  startAccountService,
  type AccountService,
} from './accountService'
import { writeBibleDatabase, type BibleDatabase } from './bibleDatabase'
import { pageStore, startHarness, type E2eHarness } from './harness'
import { openScreen, signIn, startOfflineSignedIn } from './screens'

let harness: E2eHarness
let service: AccountService
let bible: BibleDatabase
let context: BrowserContext | undefined

const JOHN_3_16 =
  'For God so loved the world, that he gave his only begotten Son, that whosoever believeth in him should not perish, but have everlasting life.'

beforeAll(async () => {
  bible = await writeBibleDatabase([
    {
      book: 'John',
      bookShort: 'JHN',
      chapter: 3,
      verses: Array.from({ length: 36 }, (_, i) => (i === 15 ? JOHN_3_16 : `Verse ${i + 1}.`)),
    },
  ])
  ;[harness, service] = await Promise.all([
    startHarness(),
    startAccountService({ KOVALIN_BIBLE_DB: bible.file }),
  ])
})

afterAll(async () => {
  await Promise.all([harness?.close(), service?.close()])
  await bible?.remove()
})

afterEach(async () => {
  await context?.close()
  context = undefined
})

/** Page loads, lazy screen chunks and real requests take a while on a busy machine. */
const eventually = <T>(read: () => T | Promise<T>) => expect.poll(read, { timeout: 15_000 })

const DECKS_KEY = 'kovalin:notations:v1'
// Sign-in hashes a password and every note step is a real request to the service.
const SIGNED_IN_TEST_MS = 60_000

interface StoredDeck {
  title: string
  slides: {
    title: string
    background: { type: string; value: string }
    elements: { x: number; y: number; text: string }[]
  }[]
}

const storedDecks = (page: Page) =>
  page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? '[]') as StoredDeck[], DECKS_KEY)

/**
 * The editor for a user signed in earlier, with the account service out of reach: decks
 * live on this device and need no service.
 */
async function openEditor(): Promise<Page> {
  context = await harness.browser.newContext({ viewport: { width: 1500, height: 950 } })
  await startOfflineSignedIn(context)
  await pointUiAt(context, service)
  // Only the Bible passages get through; the account API stays out of reach.
  const uiHost = new URL(harness.baseUrl).host
  const passageBase = `${settingsFor(service).bibleApiBaseUrl}/`
  await context.route(
    (url) => url.host !== uiHost && !url.href.startsWith(passageBase),
    (route) => route.abort('connectionrefused'),
  )
  const page = await context.newPage()
  await page.goto(`${harness.baseUrl}/index.html#/notes`)
  await page.getByTestId('notation-stage').waitFor()
  return page
}

async function renameDeck(page: Page, title: string): Promise<void> {
  await page.getByLabel('Deck', { exact: true }).fill(title)
  await page.getByLabel('Deck', { exact: true }).press('Enter')
}

/** A noisy 3200 × 2400 JPEG drawn in the page, well under the 2.5 MB import limit. */
async function largePhoto(page: Page): Promise<Buffer> {
  const dataUrl = await page.evaluate(() => {
    const canvas = document.createElement('canvas')
    canvas.width = 3200
    canvas.height = 2400
    const context = canvas.getContext('2d')!
    for (let i = 0; i < 400; i += 1) {
      context.fillStyle = `hsl(${(i * 37) % 360} 70% ${30 + (i % 40)}%)`
      context.fillRect((i * 97) % 3200, (i * 53) % 2400, 300, 200)
    }
    return canvas.toDataURL('image/jpeg', 0.8)
  })
  return Buffer.from(dataUrl.split(',')[1]!, 'base64')
}

async function importPhoto(page: Page): Promise<void> {
  const buffer = await largePhoto(page)
  expect(buffer.length).toBeLessThan(2_500_000)
  await page
    .locator('input[type="file"]')
    .setInputFiles({ name: 'sanctuary.jpg', mimeType: 'image/jpeg', buffer })
}

/** Fills local storage to the last character, as songs and images can on a real machine. */
const fillStorage = (page: Page) =>
  page.evaluate(() => {
    let index = 0
    for (let size = 1 << 20; size >= 1; size = Math.floor(size / 4)) {
      for (;;) {
        try {
          localStorage.setItem(`filler-${index}`, 'x'.repeat(size))
          index += 1
        } catch {
          break
        }
      }
    }
    return index
  })

const freeStorage = (page: Page) =>
  page.evaluate(() => {
    for (const key of Object.keys(localStorage)) {
      if (key.startsWith('filler-')) localStorage.removeItem(key)
    }
  })

/** Signs a fresh account in on `target` and opens the notes screen from the main navigation. */
async function openNotesSignedIn(target: AccountService) {
  const account = newAccount()
  const accessToken = await target.register(account)
  const opened = await openScreen(harness, target, '#/login')
  context = opened.context
  await signIn(opened.page, account)
  await opened.page
    .getByRole('navigation', { name: 'Main' })
    .getByRole('link', { name: 'Notations' })
    .click()
  return { ...opened, accessToken }
}

describe('verse notes in Chromium against the account service', () => {
  it(
    'creates, edits and deletes a note with the limits shown, then shares the deck',
    async () => {
      const opened = await openNotesSignedIn(service)
      const { page } = opened
      const posts: string[] = []
      page.on('request', (request) => {
        if (request.method() === 'POST' && request.url().endsWith('/api/notes')) posts.push('post')
      })

      await page.getByRole('button', { name: 'New note' }).click()
      const dialog = page.getByRole('dialog', { name: 'New note' })
      await dialog.getByText('Up to 20 tags, each at most 50 characters.').waitFor()
      await dialog.getByLabel('Verse reference').fill('John 3:16')
      await dialog.getByLabel('Reflection').fill('Loved, and sent.\nSecond line')
      await dialog.getByLabel('Tags').fill(`faith, ${'t'.repeat(51)}`)
      await dialog.getByRole('button', { name: 'Save note' }).click()
      await dialog
        .getByText('Use format BOOK.CHAPTER or BOOK.CHAPTER.VERSE (e.g. JHN.3.16)')
        .waitFor()
      await dialog.getByLabel('Verse reference').fill('jhn.3')
      await dialog.getByRole('button', { name: 'Save note' }).click()
      await dialog.getByText('A tag can have at most 50 characters.').waitFor()
      expect(posts).toEqual([])

      await dialog.getByLabel('Tags').fill(' faith, , grace ')
      await dialog.getByRole('button', { name: 'Save note' }).click()
      const card = page.getByRole('listitem', { name: 'jhn.3' })
      await card.waitFor()
      expect(await card.locator('li').allTextContents()).toEqual(['faith', 'grace'])
      expect(await card.getByText('Second line').count()).toBe(1)

      await card.hover()
      await card.getByRole('button', { name: 'Edit note' }).click()
      const edit = page.getByRole('dialog', { name: 'Edit note' })
      await edit.getByLabel('Reflection').fill('Loved <b>still</b>')
      await edit.getByRole('button', { name: 'Save changes' }).click()
      await page.getByText('Note updated').waitFor()
      // Note texts are text: the markup shows as typed.
      await card.getByText('Loved <b>still</b>').waitFor()

      await card.hover()
      await card.getByRole('button', { name: 'Delete note' }).click()
      await page
        .getByRole('dialog', { name: 'Delete note?' })
        .getByRole('button', { name: 'Delete' })
        .click()
      await page.getByText('No notes yet').waitFor()

      // Share hands the current deck to the community composer.
      const deckId = await page.evaluate(`${pageStore('notations')}.currentDeck.id`)
      await page.getByRole('button', { name: 'Share' }).click()
      await eventually(() => page.evaluate(() => decodeURIComponent(location.hash))).toBe(
        `#/community?compose=notationDeck&deckId=${String(deckId)}`,
      )
      expect(opened.pageErrors).toEqual([])
    },
    SIGNED_IN_TEST_MS,
  )

  it(
    'keeps the form when the service is down, and one save once it is back stores one note',
    async () => {
      // A service of its own: this case stops it, and the others must not see the outage.
      const outage = await startAccountService()
      try {
        const { page, accessToken, pageErrors } = await openNotesSignedIn(outage)
        await page.getByRole('tab', { name: 'Verse notes' }).click()
        await page.getByText('No notes yet').waitFor()
        await outage.stop()

        await page.getByRole('button', { name: 'New note' }).click()
        const dialog = page.getByRole('dialog', { name: 'New note' })
        const typed = {
          'Verse reference': 'jhn.3.16',
          Reflection: 'Sent, not condemned',
          Tags: 'grace',
        }
        for (const [label, value] of Object.entries(typed))
          await dialog.getByLabel(label).fill(value)
        await dialog.getByRole('button', { name: 'Save note' }).click()
        await page.getByText('Could not save note').waitFor()
        await page.getByText('Failed to create note.').first().waitFor()
        for (const [label, value] of Object.entries(typed)) {
          expect(await dialog.getByLabel(label).inputValue()).toBe(value)
        }

        await outage.restart()
        await dialog.getByRole('button', { name: 'Save note' }).click()
        await page.getByText('Note saved').waitFor()
        await page.getByRole('listitem', { name: 'jhn.3.16' }).waitFor()
        const stored = await fetch(`${outage.baseUrl}/api/notes`, {
          headers: { authorization: `Bearer ${accessToken}` },
        })
        const notes = (await stored.json()) as {
          verseRef: string
          content: string
          tags: string[]
        }[]
        expect(notes.map(({ verseRef, content, tags }) => ({ verseRef, content, tags }))).toEqual([
          { verseRef: 'jhn.3.16', content: 'Sent, not condemned', tags: ['grace'] },
        ])
        expect(pageErrors).toEqual([])
      } finally {
        await context?.close()
        await outage.close()
      }
    },
    SIGNED_IN_TEST_MS,
  )
})

describe('the notation editor in Chromium', () => {
  it('keeps a renamed deck with a dragged, centre-snapped block and a new slide across a reload', async () => {
    const page = await openEditor()
    await renameDeck(page, '  Easter morning  ')
    await page.getByRole('button', { name: 'New slide' }).click()
    await page.getByRole('button', { name: /^Slide 1:/ }).click()
    // The block is centred (x 10, width 80): a few pixels off the centre line snap back to it.
    const block = page.getByRole('button', { name: 'Text block Meeting Summary' })
    const box = (await block.boundingBox())!
    await page.mouse.move(box.x + 20, box.y + 10)
    await page.mouse.down()
    await page.mouse.move(box.x + 26, box.y + 90, { steps: 8 })
    const guide = page.getByTestId('snap-guide').first()
    await guide.waitFor()
    expect(await guide.evaluate((line) => line.style.left)).toBe('50%')
    await page.mouse.up()
    await eventually(() => page.getByTestId('snap-guide').count()).toBe(0)
    await eventually(async () => (await storedDecks(page))[0]?.slides[0]?.elements[0]?.y).not.toBe(
      14,
    )
    expect((await storedDecks(page))[0]!.slides[0]!.elements[0]!.x).toBe(10)

    const before = (await storedDecks(page))[0]!
    await page.reload()
    await page.getByTestId('notation-stage').waitFor()
    expect(await page.getByLabel('Deck', { exact: true }).inputValue()).toBe('Easter morning')
    expect(await page.getByTestId('notation-slide-position').textContent()).toContain('1 / 2')
    const after = (await storedDecks(page))[0]!
    expect(after.title).toBe('Easter morning')
    expect(after.slides[0]!.elements[0]).toEqual(before.slides[0]!.elements[0])
  })

  it('inserts a verse block from the Bible service and refuses an unknown form', async () => {
    const page = await openEditor()
    const verseField = page.getByLabel('Verse to insert')
    await verseField.fill('Jn 3:16')
    await page.getByRole('button', { name: 'Insert' }).click()
    await page.getByText('Use John 3:16 or JHN.3.16').waitFor()
    await verseField.fill('jhn.3.16')
    await page.getByRole('button', { name: 'Insert' }).click()
    await page.getByRole('button', { name: 'Verse block John 3:16' }).waitFor()
    await page.getByText(JOHN_3_16).first().waitFor()
    expect(await verseField.inputValue()).toBe('')
    const stored = (await storedDecks(page))[0]!.slides[0]!.elements
    expect(stored.map((element) => element.text)).toContain(JOHN_3_16)
  })

  it('stores an imported photo cropped and scaled to 1920 × 1080', async () => {
    const page = await openEditor()
    await importPhoto(page)
    await page.getByText('Background imported').waitFor()
    const background = (await storedDecks(page))[0]!.slides[0]!.background
    expect(background.type).toBe('image')
    const size = await page.evaluate(async (value) => {
      const picture = new Image()
      picture.src = value
      await picture.decode()
      return [picture.naturalWidth, picture.naturalHeight]
    }, background.value)
    expect(size).toEqual([1920, 1080])
  })

  it('warns when storage is full, keeps the deck and the session, and saves once there is room', async () => {
    const page = await openEditor()
    await fillStorage(page)
    await renameDeck(page, 'Harvest service')
    await page.getByText('Deck not saved on this device', { exact: false }).first().waitFor()
    expect(await page.getByLabel('Deck', { exact: true }).inputValue()).toBe('Harvest service')
    expect(await page.evaluate(() => localStorage.getItem('kovalin:session'))).toBe('1')
    expect((await storedDecks(page))[0]?.title).not.toBe('Harvest service')

    await freeStorage(page)
    await page.getByRole('button', { name: 'New slide' }).click()
    await eventually(async () => (await storedDecks(page))[0]?.title).toBe('Harvest service')
    await eventually(() => page.getByRole('alert').filter({ hasText: 'not saved' }).count()).toBe(0)
  })

  it('presents the deck through the presenter store and Escape clears it', async () => {
    const page = await openEditor()
    await page.getByRole('button', { name: 'New slide' }).click()
    await page.getByRole('button', { name: 'Present' }).click()
    await page.getByTestId('presenter-overlay').waitFor()
    const presented = () =>
      page.evaluate(`${pageStore('presenter')}.session.slides.map((slide) => slide.source)`)
    expect(await presented()).toEqual(['notation', 'notation'])
    expect(await page.evaluate(`${pageStore('presenter')}.session.currentIndex`)).toBe(1)
    await page.keyboard.press('Escape')
    await eventually(() => page.getByTestId('presenter-overlay').count()).toBe(0)
    expect(await presented()).toEqual([])
  })
})
