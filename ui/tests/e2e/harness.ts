import { existsSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { chromium, type Browser } from 'playwright-core'
import { preview, type PreviewServer } from 'vite'

const uiRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..')

export interface E2eHarness {
  browser: Browser
  baseUrl: string
  close(): Promise<void>
}

/** An expression, evaluated in a page of the app, for its Pinia store `id` as automation sees it. */
export function pageStore(id: string): string {
  return `document.querySelector('#app').__vue_app__.config.globalProperties.$pinia._s.get('${id}')`
}

/** Serves the built UI (dist/) on a free loopback port and launches Debian's Chromium. */
export async function startHarness(): Promise<E2eHarness> {
  if (!existsSync(path.join(uiRoot, 'dist/index.html'))) {
    throw new Error('The UI is not built: run "npm run build" in ui/ first')
  }
  const server: PreviewServer = await preview({
    root: uiRoot,
    configFile: path.join(uiRoot, 'vite.config.ts'),
    logLevel: 'warn',
    preview: { host: '127.0.0.1', port: 0, strictPort: false, open: false },
  })
  const address = server.httpServer.address()
  if (address === null || typeof address === 'string') throw new Error('Preview server has no port')
  // Playwright gives every launch a fresh, empty profile directory of its own, and every
  // test gets a new context, so no storage leaks between tests.
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  })
  return {
    browser,
    baseUrl: `http://127.0.0.1:${address.port}`,
    async close() {
      await browser.close()
      await server.close()
    },
  }
}
