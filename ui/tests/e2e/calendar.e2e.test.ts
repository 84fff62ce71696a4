import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { eventually, useTestBed } from './testBed'
import { newAccount } from './accountService'
import { expectLanding, openScreen, signIn } from './screens'

const member = newAccount('Deborah Judge')

const bed = useTestBed(member)

/** The calendar for a signed-in member; its events live in this browser's storage only. */
async function openCalendar() {
  const opened = await openScreen(bed.harness, bed.service, '#/login?redirect=/calendar')
  await signIn(opened.page, member)
  await expectLanding(opened.page, '#/calendar')
  return opened
}

interface StoredEvent {
  title: string
  start: string
  end: string
}

const storedEvents = (page: Page) =>
  page.evaluate(
    () => JSON.parse(localStorage.getItem('kovalin:calendar:events:v2') ?? '[]') as StoredEvent[],
  )

const localTime = (page: Page, instant: string) =>
  page.evaluate((text) => new Date(text).toTimeString().slice(0, 5), instant)

describe('the calendar in Chromium', () => {
  it('creates an event in the dialog, opens it on a plain click without saving, and moves it by dragging', async () => {
    const { page, context, pageErrors } = await openCalendar()

    await page.getByRole('button', { name: 'New event' }).click()
    const dialog = page.getByRole('dialog')
    await dialog.getByLabel('Title').fill('  Choir rehearsal ')
    await dialog.getByRole('button', { name: 'Create event' }).click()
    const block = page.locator('[data-event-block]', { hasText: 'Choir rehearsal' })
    await eventually(() => block.count()).toBe(1)
    const [created] = await storedEvents(page)
    await expect(localTime(page, created!.start)).resolves.toBe('09:00')

    await block.click()
    await expect(dialog.getByRole('heading', { name: 'Edit event' }).count()).resolves.toBe(1)
    await dialog.getByRole('button', { name: 'Cancel' }).click()
    await expect(storedEvents(page)).resolves.toEqual([created])
    await eventually(() => dialog.count()).toBe(0)

    // Two hours down the grid is 128 px.
    const box = (await block.boundingBox())!
    await page.mouse.move(box.x + box.width / 2, box.y + 10)
    await page.mouse.down()
    await page.mouse.move(box.x + box.width / 2, box.y + 70)
    await page.mouse.move(box.x + box.width / 2, box.y + 138)
    await page.mouse.up()
    await eventually(async () => localTime(page, (await storedEvents(page))[0]!.start)).toBe(
      '11:00',
    )
    await expect(localTime(page, (await storedEvents(page))[0]!.end)).resolves.toBe('12:00')
    await expect(dialog.count()).resolves.toBe(0)

    await page.getByRole('button', { name: 'Month' }).click()
    await eventually(() =>
      page.getByRole('button', { name: '11:00AM Choir rehearsal' }).count(),
    ).toBe(1)
    await page.getByRole('button', { name: 'Agenda' }).click()
    await eventually(() => page.getByText('11:00 AM – 12:00 PM').count()).toBe(1)
    await expect(page.getByRole('heading', { name: 'Upcoming' }).count()).resolves.toBe(1)

    expect(pageErrors).toEqual([])
    await context.close()
  }, 60_000)
})
