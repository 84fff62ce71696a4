// Go-live latency of the presenter: from the operator's `next` to the state message arriving
// in the display window, and to the display's DOM showing the new slide. Two pages of the
// built UI on one origin in Debian's Chromium (they share the broadcast channel the way the
// desktop windows share their web context); both sides read one clock,
// performance.timeOrigin + performance.now(). Prints figures; never fails on a slow machine.
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';

// The browser tests' harness serves the built UI and starts Chromium; jiti (a UI dev
// dependency) loads its TypeScript here.
const uiRoot = resolve(import.meta.dirname, '../ui');
const { createJiti } = createRequire(join(uiRoot, 'package.json'))('jiti');
const { pageStore, startHarness } = await createJiti(import.meta.url).import(
  join(uiRoot, 'tests/e2e/harness.ts'),
);

const STEPS = 200;
const FADE_SECONDS = 0.12;
const STORE = pageStore('presenter');
const slideText = (index) => `Bench slide ${index}`;

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};

// Runs in the display page: notes when each state arrives and when each slide's text appears.
function recordArrivals() {
  const now = () => performance.timeOrigin + performance.now();
  const seen = { message: {}, shown: {} };
  window.__bench = seen;
  const channel = new BroadcastChannel('kovalin:presenter-display');
  channel.onmessage = ({ data }) => {
    if (data?.type === 'state' && !(data.currentIndex in seen.message)) seen.message[data.currentIndex] = now();
  };
  const root = document.getElementById('presenter-display-root');
  new MutationObserver(() => {
    const match = /Bench slide (\d+)/.exec(root.textContent ?? '');
    if (match && !(match[1] in seen.shown)) seen.shown[match[1]] = now();
  }).observe(root, { childList: true, subtree: true, characterData: true });
}

const harness = await startHarness();
const base = `${harness.baseUrl}/index.html`;

try {
  const context = await harness.browser.newContext({ viewport: { width: 1280, height: 720 } });
  const operator = await context.newPage();
  await operator.goto(`${base}#/download/desktop`);
  await operator.waitForFunction(`(${STORE}) !== undefined`);
  const display = await context.newPage();
  await display.goto(`${base}#/presenter-display`);
  await display.waitForSelector('#presenter-display-root');
  await display.evaluate(recordArrivals);

  const slides = Array.from({ length: STEPS + 1 }, (_, index) => ({
    source: 'scripture',
    verseRef: `Bench.1.${index}`,
    text: slideText(index),
    book: 'Bench',
    chapter: 1,
    verse: index,
  }));
  await operator.evaluate(`(${STORE}).loadSlides(${JSON.stringify(slides)})`);
  await display.waitForFunction(() => '0' in window.__bench.shown);

  const toMessage = [];
  const toDom = [];
  for (let step = 1; step <= STEPS; step += 1) {
    const sent = await operator.evaluate(
      `(() => { const t = performance.timeOrigin + performance.now(); (${STORE}).next(); return t })()`,
    );
    await display.waitForFunction((index) => index in window.__bench.shown, String(step));
    const { message, shown } = await display.evaluate((index) => {
      const seen = window.__bench;
      return { message: seen.message[index], shown: seen.shown[index] };
    }, step);
    toMessage.push(message - sent);
    toDom.push(shown - sent);
  }

  const line = (name, values) =>
    console.log(
      `${name.padEnd(34)} p50 ${percentile(values, 50).toFixed(2)} ms   p95 ${percentile(values, 95).toFixed(2)} ms`,
    );
  console.log(`Presenter go-live latency over ${STEPS} steps (Chromium, two pages, one origin)`);
  line('next -> state message in display', toMessage);
  line('next -> new slide in display DOM', toDom);
  console.log(
    `The slide fade is ${FADE_SECONDS} s out then ${FADE_SECONDS} s in; the DOM figure includes the fade-out, ` +
      'since the new slide enters the DOM when the old one has faded.',
  );
  const frame = 1000 / 60;
  console.log(`Target: state message within one frame (p95 <= ${frame.toFixed(1)} ms).`);
} finally {
  await harness.close();
}
