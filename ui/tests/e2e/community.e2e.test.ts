import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { eventually, useTestBed } from './testBed'
import { newAccount, type TestAccount } from './accountService'
import { expectLanding, openScreen, signIn, type OpenOptions } from './screens'

const author = newAccount('Lydia <b>Author</b>')
const reader = newAccount('Priscilla Reader')

const bed = useTestBed(author, reader)

const NOTATION_DECKS_KEY = 'kovalin:notations:v1'
const TRACKER_HOST = 'tracker.example'

function slide(index: number, value = 'linear-gradient(135deg, #111827 0%, #0f766e 100%)') {
  return {
    source: 'notation',
    verseRef: `notation-${index}`,
    title: `Slide ${index + 1}`,
    text: 'Grace',
    background: { type: 'solid', value, textTone: 'light' },
    elements: [],
  }
}

const deck = (id: string, title: string, slides: unknown[]) => ({
  id,
  title,
  slides,
  createdAt: '2026-12-01T09:00:00.000Z',
  updatedAt: '2026-12-01T09:00:00.000Z',
})

const LOCAL_DECKS = [
  deck('deck-tracked', 'Tracked background', [slide(0, `url(https://${TRACKER_HOST}/pixel.png)`)]),
]

interface SentDeck {
  slides: ReturnType<typeof slide>[]
}

// Changes made to a deck on its way to the service: the app itself never sends such decks.
const DECK_TAMPERING: [(deck: SentDeck) => void, string][] = [
  [
    (sent) => (sent.slides = Array.from({ length: 81 }, (_, index) => slide(index))),
    'A deck can have at most 80 slides.',
  ],
  [
    (sent) => (sent.slides[0]!.background.value = `url(https://${TRACKER_HOST}/pixel.png)`),
    'Public notation decks can only use plain colours and gradients as slide backgrounds. Choose Only me or use a preset/solid background.',
  ],
]

/** Lets the next post creation reach the real service with its deck changed. */
async function rewriteNextPost(page: Page, change: (deck: SentDeck) => void) {
  const address = `${bed.service.baseUrl}/api/community`
  await page.route(address, async (route) => {
    const request = route.request()
    if (request.method() !== 'POST') return route.continue()
    const body = request.postDataJSON() as { deck: SentDeck }
    change(body.deck)
    await route.continue({ postData: JSON.stringify(body) })
    await page.unroute(address)
  })
}

/** Signs in through the sign-in screen and lands on the community screen. */
async function openCommunity(account: TestAccount, options: OpenOptions = {}) {
  const opened = await openScreen(bed.harness, bed.service, '#/login?redirect=/community', options)
  await signIn(opened.page, account)
  await expectLanding(opened.page, '#/community')
  return opened
}

const composer = (page: Page) => page.getByRole('dialog')
const postCard = (page: Page, text: string) => page.locator('[data-post-id]', { hasText: text })
const toast = (page: Page, title: string) => page.locator('.k-toast', { hasText: title })

async function share(page: Page, visibility: 'Only me' | 'Everyone', body: string) {
  await page.getByRole('button', { name: 'New post' }).click()
  await composer(page)
    .getByRole('button', { name: new RegExp(`^${visibility}`) })
    .click()
  await composer(page).getByLabel('Body').fill(body)
  await composer(page).getByRole('button', { name: 'Share', exact: true }).click()
  await eventually(() => toast(page, 'Community post shared').count()).toBe(1)
}

async function makePrivate(page: Page, body: string) {
  await postCard(page, body).getByRole('button', { name: 'Edit' }).click()
  await composer(page)
    .getByRole('button', { name: /^Only me/ })
    .click()
  await composer(page).getByRole('button', { name: 'Save changes' }).click()
  await eventually(() => toast(page, 'Community post updated').count()).toBe(1)
}

describe('the community feed in Chromium, two users against the account service', () => {
  it("shows A's public post to B, hides it for B after a report, and drops it when A makes it private", async () => {
    const a = await openCommunity(author)
    const b = await openCommunity(reader)

    await share(a.page, 'Everyone', 'Grace for <i>today</i>\nand tomorrow')
    await b.page.getByRole('button', { name: 'Refresh' }).click()
    const reported = postCard(b.page, 'Grace for')
    await eventually(() => reported.count()).toBe(1)
    // User texts are text: the markup arrives as characters, line breaks are kept.
    await expect(reported.innerText()).resolves.toContain('Lydia <b>Author</b>')
    await expect(reported.innerText()).resolves.toContain('Grace for <i>today</i>\nand tomorrow')
    await expect(reported.locator('b, i').count()).resolves.toBe(0)

    await reported.getByRole('button', { name: 'Report' }).click()
    await eventually(() => toast(b.page, 'Post reported').count()).toBe(1)
    await expect(reported.count()).resolves.toBe(0)
    // A forced refresh asks the service again, which leaves the report hidden too.
    await b.page.getByRole('button', { name: 'Refresh' }).click()
    await eventually(() => b.page.getByText('No public posts yet').count()).toBe(1)

    await share(a.page, 'Everyone', 'Choir practice moved to Thursday')
    await b.page.getByRole('button', { name: 'Refresh' }).click()
    await eventually(() => postCard(b.page, 'Choir practice').count()).toBe(1)
    await expect(postCard(b.page, 'Grace for').count()).resolves.toBe(0)

    await makePrivate(a.page, 'Choir practice')
    await b.page.getByRole('button', { name: 'Refresh' }).click()
    await eventually(() => b.page.getByText('No public posts yet').count()).toBe(1)
    await a.page.getByRole('tab', { name: 'Mine' }).click()
    await eventually(() => postCard(a.page, 'Choir practice').innerText()).toContain('Only me')

    expect([...a.pageErrors, ...b.pageErrors]).toEqual([])
    await Promise.all([a.context.close(), b.context.close()])
  }, 120_000)

  it('never shares a URL background and shows the service refusing a deck, keeping the composer open', async () => {
    const { page, context, pageErrors } = await openCommunity(author, {
      storage: { [NOTATION_DECKS_KEY]: JSON.stringify(LOCAL_DECKS) },
    })
    const trackerRequests: string[] = []
    context.on('request', (request) => {
      if (new URL(request.url()).host === TRACKER_HOST) trackerRequests.push(request.url())
    })
    const dialog = composer(page)
    const shareButton = dialog.getByRole('button', { name: 'Share', exact: true })

    // Decks the app cannot draw safely never reach the service: one over 80 slides is
    // refused by the bed.service, and so is a url() background put into a request.
    for (const [change, refusal] of DECK_TAMPERING) {
      await page.getByRole('button', { name: 'Share notations' }).click()
      await dialog.getByRole('button', { name: /^Everyone/ }).click()
      await rewriteNextPost(page, change)
      await shareButton.click()
      await eventually(() => toast(page, 'Could not save community post').innerText()).toContain(
        refusal,
      )
      await expect(dialog.getByLabel('Title').inputValue()).resolves.toBe('Tracked background')
      await expect(dialog.isVisible()).resolves.toBe(true)
      await dialog.getByRole('button', { name: 'Cancel' }).click()
    }

    // Untouched, the local deck's URL background was replaced when the decks were read.
    await page.getByRole('button', { name: 'Share notations' }).click()
    await dialog.getByRole('button', { name: /^Everyone/ }).click()
    await shareButton.click()
    await eventually(() => toast(page, 'Community post shared').count()).toBe(1)
    const drawn = postCard(page, 'Tracked background').getByTestId('notation-slide-canvas')
    await eventually(() => drawn.getAttribute('style')).toContain('linear-gradient')
    await expect(drawn.getAttribute('style')).resolves.not.toContain('url(')

    expect(trackerRequests).toEqual([])
    expect(pageErrors).toEqual([])
    await context.close()
  }, 90_000)

  it('opens the composer from the hand-over query, with an unknown deck chosen and Share disabled', async () => {
    const { page, context, pageErrors } = await openCommunity(author, {
      storage: { [NOTATION_DECKS_KEY]: JSON.stringify(LOCAL_DECKS) },
    })
    await page.evaluate(() => (location.hash = '#/inbox'))
    await expectLanding(page, '#/inbox')
    await page.evaluate(
      () => (location.hash = '#/community?compose=notationDeck&deckId=deck-missing&from=notes'),
    )
    await expectLanding(page, '#/community?from=notes')

    const dialog = composer(page)
    await expect(dialog.getByRole('heading').first().innerText()).resolves.toBe(
      'New community post',
    )
    await expect(
      dialog.getByRole('button', { name: /^Notation deck/ }).getAttribute('aria-pressed'),
    ).resolves.toBe('true')
    // The title comes from the editor's current deck; the unknown id names no deck to share.
    await expect(dialog.getByLabel('Title').inputValue()).resolves.toBe('Tracked background')
    await expect(dialog.getByText('Preview').count()).resolves.toBe(0)
    await expect(
      dialog.getByRole('button', { name: 'Share', exact: true }).isDisabled(),
    ).resolves.toBe(true)

    expect(pageErrors).toEqual([])
    await context.close()
  })
})

describe('the inbox in Chromium', () => {
  it('shows each tab its empty state and asks the service for nothing', async () => {
    const { page, context, pageErrors } = await openCommunity(reader)
    await page.evaluate(() => (location.hash = '#/inbox'))
    await expectLanding(page, '#/inbox')
    await page.waitForLoadState('networkidle')
    const requests: string[] = []
    context.on('request', (request) => requests.push(request.url()))

    const tabs: [string, string, string][] = [
      ['Mentions', 'No mentions yet', "When someone @mentions you in a note, you'll see it here."],
      [
        'Shared notes',
        'No shared notes',
        'Notes shared with you by your church family will appear here.',
      ],
      [
        'Prayer',
        'No prayer requests yet',
        "When your church shares a prayer request, you'll see it here.",
      ],
      [
        'All',
        "You're all caught up",
        'Shared notes, prayer requests, and updates from your church will land here.',
      ],
    ]
    for (const [tab, title, text] of tabs) {
      await page.getByRole('tab', { name: tab }).click()
      await eventually(() => page.locator('.k-empty-state__title').innerText()).toBe(title)
      await expect(page.locator('.k-empty-state__description').innerText()).resolves.toBe(text)
    }
    expect(requests).toEqual([])
    expect(pageErrors).toEqual([])
    await context.close()
  })
})
