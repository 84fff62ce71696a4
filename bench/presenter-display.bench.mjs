// The display link in the real app: the binary on two monitors (Xorg with the dummy driver and
// openbox, as the two-monitor tests run it), the display window full screen on the second one.
// Measures the operator's `next` (or `prev`, walking back along a short deck) to its message in the
// display window and to the new slide's text in the display's DOM, over 200 steps, for (a) 200 verse slides and (b) a 40-slide notation
// deck with a 1920 x 1080 photo behind every slide; and the bytes the operator posts per step.
// Then (c), signed in so the main window follows the display's monitor: the time from plugging the
// second monitor back in to the re-opened display's first paint of the slide, over several plugs.
// Both windows read one clock, performance.timeOrigin + performance.now(). Needs root (Xorg).
// Prints figures; never fails on a slow machine.
import { resolve } from 'node:path';
import {
  PHOTO_SOURCE,
  offlineMember,
  pageStore,
  reopenAsOfflineMember,
  unreachableServiceEnvironment,
} from '../tests/desktop/kovalin.mjs';
import { startTwoMonitorDisplay } from '../tests/desktop/two_monitors/twoMonitors.mjs';
import { Session, startDriver, temporaryDataHome, waitFor } from '../tests/desktop/webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const STEPS = 200;
const PLUGS = 10;
const FADE_MS = 120;
const STORE = pageStore('presenter');

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
// Bracketed, so that no slide's text holds another's ("1" inside "10").
const slideText = (index) => `Bench slide [${index}]`;

// Operator page: counts the bytes of every message it posts on a broadcast channel.
const COUNT_POSTED_BYTES = `
  if (!window.__posted) {
    window.__posted = [];
    const post = BroadcastChannel.prototype.postMessage;
    BroadcastChannel.prototype.postMessage = function (message) {
      window.__posted.push(new TextEncoder().encode(JSON.stringify(message)).length);
      return post.call(this, message);
    };
  }
  window.__posted.length = 0;`;

// Display page: notes when the operator's message for the wanted slide arrives, and when its text
// appears.
const WATCH_FOR_TEXT = `
  const root = document.getElementById('presenter-display-root');
  window.__bench = { wanted: arguments[0], index: arguments[1], arrivedAt: null, shownAt: null };
  if (!window.__benchChannel) {
    window.__benchChannel = new BroadcastChannel('kovalin:presenter-display');
    window.__benchChannel.onmessage = ({ data }) => {
      const bench = window.__bench;
      if (bench.arrivedAt === null && data?.currentIndex === bench.index) {
        bench.arrivedAt = performance.timeOrigin + performance.now();
      }
    };
  }
  window.__benchObserver?.disconnect();
  const check = () => {
    const bench = window.__bench;
    if (bench.shownAt === null && (root.textContent ?? '').includes(bench.wanted)) {
      bench.shownAt = performance.timeOrigin + performance.now();
      bench.onShown?.();
    }
  };
  window.__benchObserver = new MutationObserver(check);
  window.__benchObserver.observe(root, { childList: true, subtree: true, characterData: true });`;

// Display page: answers once the wanted text is shown, without polling the page meanwhile (a poll
// would take the display's main thread from the fade it measures).
const WHEN_SHOWN = `
  const done = arguments[0];
  const bench = window.__bench;
  const answer = () => done({ arrivedAt: bench.arrivedAt, shownAt: bench.shownAt });
  if (bench.shownAt !== null) answer();
  else bench.onShown = answer;`;

const verseDeck = (count) =>
  Array.from({ length: count }, (_, index) => ({
    source: 'scripture',
    verseRef: `Bench.1.${index}`,
    text: slideText(index),
    book: 'Bench',
    chapter: 1,
    verse: index + 1,
  }));

// Runs in the operator page: 40 notation slides, each over its own 1920 x 1080 JPEG photo (a
// noisy gradient, which compresses about as a photograph does).
const PHOTO_DECK = `
  const [count] = arguments;
  ${PHOTO_SOURCE}
  window.__photoDeck = Array.from({ length: count }, (_, index) => ({
    source: 'notation', verseRef: 'bench-photo-' + index, title: 'Photo ' + index, text: 'Bench slide [' + index + ']',
    background: { type: 'image', value: photo(index), textTone: 'light' },
    elements: [{ id: 'text-' + index, kind: 'text', x: 10, y: 40, width: 80, height: 20, fontSize: 96,
                 color: '#ffffff', align: 'center', fontWeight: 'bold', text: 'Bench slide [' + index + ']' }],
  }));
  return window.__photoDeck.reduce((sum, slide) => sum + slide.background.value.length, 0);`;

// Runs in the operator page: a running order of songs of two sections each, built through the
// services store; live, every other step crosses from one item to the next.
const SONG_ITEMS = 20;
const BUILD_SERVICE = `
  const [items, store] = [arguments[0], ${pageStore('services')}];
  const done = arguments[arguments.length - 1];
  (async () => {
    await store.create('Bench service');
    for (let item = 0; item < items; item += 1) {
      const sections = [0, 1].map((part) => ({
        type: 'verse', label: 'Verse ' + (part + 1), text: 'Bench slide [' + (item * 2 + part) + ']',
      }));
      await store.addItem({ kind: 'song', title: 'Song ' + item,
        content: { songId: 'bench-' + item, title: 'Song ' + item, sections, order: ['Verse 1', 'Verse 2'] } });
    }
    return 'built';
  })().then(done, (error) => done(String(error)));`;
const itemOfSlide = (index) => Math.floor(index / 2);

// Forward to the end, then back to the start, and so on: every step shows another slide.
function* walk(slideCount, steps) {
  let index = 0;
  let direction = 1;
  for (let step = 0; step < steps; step += 1) {
    if (index + direction < 0 || index + direction >= slideCount) direction = -direction;
    index += direction;
    yield { index, operation: direction > 0 ? 'next' : 'prev' };
  }
}

async function openDisplay(session, mainHandle) {
  const outcome = await session.executeAsync(
    `const done = arguments[0]; ${STORE}.openDisplayWindow(1).then(() => done('opened'), (e) => done(String(e)));`,
  );
  if (outcome !== 'opened') throw new Error(`the display did not open: ${outcome}`);
  const displayHandle = await session.otherWindowHandle(mainHandle);
  await session.switchToWindow(displayHandle);
  await session.waitUntil(`return !!document.getElementById('presenter-display-root')`, 'the display page');
  return displayHandle;
}

const round = (value) => value.toFixed(1);
const spread = (values) => `p50 ${round(percentile(values, 50))} ms, p95 ${round(percentile(values, 95))} ms`;


// In the re-opened display page, on the wall clock Node reads too: when the page began (the host
// made the window) and when the slide's text entered its DOM. Driver scripts run once the page has
// loaded, usually before the slide has come over the link; when it has already come, the time it
// was found is all that is known, and the plug is counted apart.
const WHEN_SLIDE_SHOWN = `
  const [wanted, done] = arguments;
  const now = () => performance.timeOrigin + performance.now();
  const shown = () => (document.getElementById('presenter-display-root')?.textContent ?? '').includes(wanted);
  const answer = (late) => done({ pageAt: performance.timeOrigin, shownAt: now(), late });
  if (shown()) answer(true);
  else {
    const observer = new MutationObserver(() => {
      if (!shown()) return;
      observer.disconnect();
      answer(false);
    });
    observer.observe(document, { childList: true, subtree: true, characterData: true });
  }`;

async function measureReplug(session, main) {
  await reopenAsOfflineMember(session, offlineMember, '#/presenter');
  await session.waitUntil(`return !!document.querySelector('.presenter-view') && !!(${STORE})`, 'the presenter screen');
  await session.execute(`${STORE}.loadSlides(${JSON.stringify(verseDeck(10))}, null, 4)`);
  await openDisplay(session, main);
  const toWindow = [];
  const toSlide = [];
  let foundLate = 0;
  for (let plug = 0; plug < PLUGS; plug += 1) {
    await session.switchToWindow(main);
    screen.unplugSecondMonitor();
    await waitFor(async () => (await session.windowHandles()).length === 1, 'the display to close');
    const pluggedAt = Date.now();
    screen.plugSecondMonitor();
    await session.switchToWindow(await session.otherWindowHandle(main));
    const { pageAt, shownAt, late } = await session.executeAsync(WHEN_SLIDE_SHOWN, [slideText(4)]);
    toWindow.push(pageAt - pluggedAt);
    toSlide.push(shownAt - pluggedAt);
    if (late) foundLate += 1;
  }
  console.log(`(c) re-plug -> the re-opened display's page starts ${spread(toWindow)} over ${PLUGS} plugs`);
  console.log(
    `(c) re-plug -> the same slide in the display's DOM ${spread(toSlide)} over ${PLUGS} plugs` +
      ` (${foundLate} found already shown, an upper bound)`,
  );
}

// `groupOf(from, to)` names the kind of step, for a separate line of figures per kind.
async function measureDeck(session, handles, { name, load, slideCount, groupOf = () => null }) {
  const { main, display } = handles;
  await session.switchToWindow(display);
  await session.execute(WATCH_FOR_TEXT, [slideText(0), 0]);
  await session.switchToWindow(main);
  await session.execute(COUNT_POSTED_BYTES);
  await session.execute(load);
  const loadBytes = (await session.execute('return window.__posted.slice()')).reduce((a, b) => a + b, 0);
  await session.switchToWindow(display);
  await session.executeAsync(WHEN_SHOWN);

  const toMessage = [];
  const latencies = [];
  const stepBytes = [];
  const groups = new Map();
  let from = 0;
  for (const { index, operation } of walk(slideCount, STEPS)) {
    await session.switchToWindow(display);
    await session.execute(WATCH_FOR_TEXT, [slideText(index), index]);
    await session.switchToWindow(main);
    const sentAt = await session.execute(
      `window.__posted.length = 0; const t = performance.timeOrigin + performance.now(); ${STORE}.${operation}(); return t;`,
    );
    stepBytes.push((await session.execute('return window.__posted.slice()')).reduce((a, b) => a + b, 0));
    await session.switchToWindow(display);
    const { arrivedAt, shownAt } = await session.executeAsync(WHEN_SHOWN);
    toMessage.push(arrivedAt - sentAt);
    latencies.push(shownAt - sentAt);
    const group = groupOf(from, index);
    if (group !== null) groups.set(group, [...(groups.get(group) ?? []), shownAt - sentAt]);
    from = index;
  }
  console.log(`${name}: next -> its message in the display ${spread(toMessage)} over ${STEPS} steps`);
  console.log(`${name}: next -> new slide in the display's DOM ${spread(latencies)} (fade ${FADE_MS} ms)`);
  for (const [group, values] of groups) {
    console.log(`${name}: ${group} -> new slide in the display's DOM ${spread(values)} over ${values.length} steps`);
  }
  console.log(
    `${name}: bytes posted per step max ${Math.max(...stepBytes)}, mean ${round(stepBytes.reduce((a, b) => a + b, 0) / stepBytes.length)}; ` +
      `the load posted ${loadBytes} bytes once`,
  );
}

const screen = await startTwoMonitorDisplay();
let driver;
let session;
try {
  driver = await startDriver(screen.display, {
    XDG_DATA_HOME: temporaryDataHome(),
    NO_AT_BRIDGE: '1',
    ...(await unreachableServiceEnvironment()),
  });
  session = await Session.launch(driver.base, binary);
  await session.waitUntil(`return document.readyState === 'complete' && !!(${STORE})`, 'the presenter store');
  // On the presenter screen as a member, with its Services tab opened once: the running order's
  // store then exists for the service run.
  await reopenAsOfflineMember(session, offlineMember, '#/presenter');
  await session.waitUntil(
    `const tab = [...document.querySelectorAll('[role="tab"]')].find((t) => t.textContent.includes('Services'));
     tab?.click();
     return !!(${pageStore('services')});`,
    'the running order store',
  );
  const main = await session.windowHandle();
  const display = await openDisplay(session, main);
  const handles = { main, display };

  await measureDeck(session, handles, {
    name: '(a) 200 verse slides',
    load: `${STORE}.loadSlides(${JSON.stringify(verseDeck(200))})`,
    slideCount: 200,
  });

  await session.switchToWindow(main);
  const photoBytes = await session.execute(PHOTO_DECK, [40]);
  if (typeof photoBytes !== 'number') throw new Error(`the photo deck could not be made: ${photoBytes}`);
  console.log(`(b) photo deck: 40 photos of 1920 x 1080, ${(photoBytes / 1e6).toFixed(1)} MB as data addresses`);
  await measureDeck(session, handles, {
    name: '(b) 40 photo slides',
    load: `${STORE}.loadSlides(window.__photoDeck)`,
    slideCount: 40,
  });

  await session.switchToWindow(main);
  await session.execute(`${STORE}.clearSlides()`);
  const built = await session.executeAsync(BUILD_SERVICE, [SONG_ITEMS]);
  if (built !== 'built') throw new Error(`the running order could not be built: ${built}`);
  await measureDeck(session, handles, {
    name: `(d) running order of ${SONG_ITEMS} songs`,
    load: `const services = ${pageStore('services')}; return services.goLive(services.current.items[0].id);`,
    slideCount: SONG_ITEMS * 2,
    groupOf: (from, to) => (itemOfSlide(from) === itemOfSlide(to) ? 'step inside an item' : 'step to another item'),
  });

  await session.switchToWindow(main);
  await session.execute(`return ${STORE}.closeDisplayWindow()`);
  await waitFor(async () => (await session.windowHandles()).length === 1, 'the display to close');
  await measureReplug(session, main);
} finally {
  await session?.close();
  driver?.stop();
  await screen.stop();
}
