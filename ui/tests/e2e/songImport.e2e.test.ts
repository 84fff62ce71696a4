import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest'
import type { BrowserContext, Page } from 'playwright-core'
import { startHarness, type E2eHarness } from './harness'
import { startOfflineSignedIn } from './screens'
import { eventually } from './testBed'
import { writeSongFolder, type SongFolder } from '../support/songFolder'

const GENERATED = 600

let harness: E2eHarness
let folder: SongFolder
let context: BrowserContext | undefined

beforeAll(async () => {
  ;[harness, folder] = await Promise.all([startHarness(), writeSongFolder(GENERATED)])
})

afterAll(async () => {
  await harness?.close()
  await folder?.remove()
})

afterEach(async () => {
  await context?.close()
  context = undefined
})

async function openSongLibrary(): Promise<Page> {
  context = await harness.browser.newContext({ viewport: { width: 1280, height: 800 } })
  await startOfflineSignedIn(context)
  const page = await context.newPage()
  await page.goto(`${harness.baseUrl}/index.html#/presenter`)
  await page.getByRole('tab', { name: 'Songs' }).click()
  return page
}

/** Chooses the test's folder in the browser's chooser the import dialog opens. */
async function importFolder(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Import songs' }).click()
  const dialog = page.getByRole('dialog', { name: 'Import songs' })
  const chooser = page.waitForEvent('filechooser')
  await dialog.getByRole('button', { name: 'Choose a folder' }).click()
  await (await chooser).setFiles(folder.dir)
}

describe('importing a folder of songs', () => {
  it('shows progress file by file, then the report, and the songs are in the library', async () => {
    const page = await openSongLibrary()
    // Slowed as an older church computer would be, so the progress is on screen long enough to read.
    const cdp = await context!.newCDPSession(page)
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 })
    const seen = page.evaluate(
      () =>
        new Promise<{ counts: string[]; names: string[] }>((resolve) => {
          const counts = new Set<string>()
          const names = new Set<string>()
          const look = () => {
            const count = document.querySelector('[data-testid="song-import-count"]')
            const name = document.querySelector('[data-testid="song-import-current"]')
            if (count?.textContent) counts.add(count.textContent.replace(/\s+/g, ' ').trim())
            if (name?.textContent) names.add(name.textContent.trim())
            if (document.querySelector('[data-testid="song-import-report"]')) {
              resolve({ counts: [...counts], names: [...names] })
            } else requestAnimationFrame(look)
          }
          look()
        }),
    )
    await importFolder(page)
    const { counts, names } = await seen
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 })

    const total = GENERATED + 17
    expect(counts.length).toBeGreaterThan(2)
    for (const count of counts) expect(count).toMatch(new RegExp(`^Importing \\d+ of ${total}$`))
    expect(names.some((name) => name.startsWith('generated/song '))).toBe(true)

    const report = page.getByTestId('song-import-report')
    await expect
      .poll(() => report.locator('.song-import__summary').innerText())
      .toBe(`${GENERATED + 7} imported · 4 already in your library · 6 not imported`)
    const refused = await report.getByTestId('song-import-refused').locator('li').allInnerTexts()
    expect(refused.map((row) => row.replace(/\s+/g, ' '))).toEqual([
      'fixtures/binary.dat Unknown format',
      'fixtures/broken.xml Not valid XML',
      'fixtures/empty-lyrics.xml Empty lyrics',
      'fixtures/empty.cho Empty lyrics',
      'fixtures/not-a-song.xml Unknown format',
      'huge.txt Too large (over 1 MB)',
    ])

    await page.getByRole('button', { name: 'Done' }).click()
    await page.getByPlaceholder('Search songs…').fill('1000042')
    await eventually(() => page.getByTestId('song-list').innerText()).toContain('Generated song 42')
  })

  it('a second import of the same folder finds every song already there', async () => {
    const page = await openSongLibrary()
    await importFolder(page)
    await eventually(() => page.getByTestId('song-import-report').isVisible()).toBe(true)
    await page.getByRole('button', { name: 'Import more' }).click()
    const chooser = page.waitForEvent('filechooser')
    await page.getByRole('button', { name: 'Choose a folder' }).click()
    await (await chooser).setFiles(folder.dir)
    await eventually(() =>
      page.getByTestId('song-import-report').locator('.song-import__summary').innerText(),
    ).toBe(`0 imported · ${GENERATED + 11} already in your library · 6 not imported`)
  })
})
