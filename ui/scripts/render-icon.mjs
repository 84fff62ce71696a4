// Renders assets/icon/kovalin-icon.svg to the 1024 × 1024 PNG app icon (transparent
// background) with Debian's Chromium. Run after changing the SVG.
import { readFile } from 'node:fs/promises'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { chromium } from 'playwright-core'

const uiRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..')
const svg = await readFile(path.join(uiRoot, 'assets/icon/kovalin-icon.svg'), 'utf8')
const output = 'assets/icon/kovalin-icon-1024.png'

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run'],
})
try {
  const page = await browser.newPage({ viewport: { width: 1024, height: 1024 } })
  await page.setContent(`<body style="margin:0">${svg}</body>`)
  await page.locator('svg').screenshot({ path: path.join(uiRoot, output), omitBackground: true })
  console.log(`wrote ${output}`)
} finally {
  await browser.close()
}
