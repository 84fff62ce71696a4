// Renders assets/icon/kovalin-icon.svg to the 256 × 256 PNG window icon (transparent background)
// with Debian's Chromium. Run after changing the SVG. 256 px is the largest size the host hands to
// the window manager, and a larger source would only cost decoding at every start.
import { readFile } from 'node:fs/promises'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { chromium } from 'playwright-core'

const uiRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..')
const svg = await readFile(path.join(uiRoot, 'assets/icon/kovalin-icon.svg'), 'utf8')
const size = 256
const output = `assets/icon/kovalin-icon-${size}.png`

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run'],
})
try {
  const page = await browser.newPage({ viewport: { width: size, height: size } })
  await page.setContent(
    `<body style="margin:0"><style>svg { width: ${size}px; height: ${size}px }</style>${svg}</body>`,
  )
  await page.locator('svg').screenshot({ path: path.join(uiRoot, output), omitBackground: true })
  console.log(`wrote ${output}`)
} finally {
  await browser.close()
}
