// A phone on the church's network: Debian's Chromium, driven by the UI's playwright-core, with a
// phone's viewport and touch, on a fresh profile of its own. Each `phone()` is a device of its own
// (its own cookies).
import { createRequire } from 'node:module';
import { resolve } from 'node:path';

const { chromium } = createRequire(resolve('ui/package.json'))('playwright-core');

export async function startPhones() {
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
  });
  return {
    phone: async (viewport = { width: 360, height: 740 }) => {
      const device = await browser.newContext({ viewport, isMobile: true, hasTouch: true });
      return device.newPage();
    },
    close: () => browser.close(),
  };
}

// Types a code into the phone page's pairing form and sends it.
export async function enterCode(page, code, name = 'Phone') {
  await page.getByLabel('Pairing code').fill(code);
  await page.getByLabel("This device's name").fill(name);
  await page.getByRole('button', { name: 'Pair' }).click();
}
