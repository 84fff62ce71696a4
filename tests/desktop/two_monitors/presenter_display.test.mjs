// The display window on a real second monitor: the real binary under Xorg (dummy driver, two
// 1920 x 1080 monitors side by side) with openbox, driven by WebKitWebDriver. Placement is checked
// in the X server's own geometry, the audience's picture in screenshots of the display window.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import {
  invokeCommand,
  offlineMember,
  pageStore,
  reopenAsOfflineMember,
} from '../kovalin.mjs';
import { twoMonitorRig } from './rig.mjs';
import { MONITOR_HEIGHT, MONITOR_WIDTH } from './twoMonitors.mjs';
import { Session, waitFor } from '../webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const DISPLAY_TITLE = 'Kovalin Presenter';
const MAIN_TITLE = 'Kovalin';
const ESCAPE = '\uE00C';
const presenterStore = pageStore('presenter');
const verses = [
  'In the beginning God created the heaven and the earth.',
  'And the earth was without form, and void.',
  'And the Spirit of God moved upon the face of the waters.',
  'And God said, Let there be light: and there was light.',
  'And God saw the light, that it was good.',
];
const slides = verses.map((text, index) => ({
  source: 'scripture',
  verseRef: `Genesis.1.${index + 1}`,
  book: 'Genesis',
  chapter: 1,
  verse: index + 1,
  text,
}));
const monitorRectangles = [
  { x: 0, y: 0, width: MONITOR_WIDTH, height: MONITOR_HEIGHT },
  { x: MONITOR_WIDTH, y: 0, width: MONITOR_WIDTH, height: MONITOR_HEIGHT },
];

const rig = twoMonitorRig();

// One running app: its WebDriver session, the main window's handle, and the operator's view of it.
async function launchApp() {
  const session = await Session.launch(rig.driver.base, binary);
  try {
    await session.waitUntil(`return document.readyState === 'complete' && !!(${presenterStore})`, 'the presenter store');
    // A bright gradient behind the slides, so a blanked screen must really be black.
    await session.execute(
      `const stored = JSON.parse(localStorage.getItem('kovalin:bible-preferences') ?? '{}');
       localStorage.setItem('kovalin:bible-preferences', JSON.stringify({ ...stored, presenterBackground: 'warm' }));`,
    );
    return { session, mainHandle: await session.windowHandle(), mainWindow: await singleWindow(MAIN_TITLE) };
  } catch (failure) {
    await session.close();
    throw failure;
  }
}

async function singleWindow(title) {
  let found = [];
  await waitFor(() => (found = rig.windows.named(title)).length === 1, `exactly one X window titled "${title}"`).catch(
    (failure) => {
      throw new Error(`${failure.message}; found ${found.length}`);
    },
  );
  return found[0];
}

const operatorState = (app) =>
  app.session.execute(
    `const store = ${presenterStore};
     return { displayWindowOpen: store.session.displayWindowOpen, isBlanked: store.isBlanked,
              currentIndex: store.session.currentIndex, slideCount: store.session.slides.length };`,
  );

const operate = (app, operation, args = []) =>
  app.session.execute(`const store = ${presenterStore}; store[arguments[0]](...arguments[1]);`, [operation, args]);

// Opens the display through the operator's store, as the operator view does; returns its
// WebDriver handle and X window once the display page is up.
async function openDisplay(app, monitorIndex) {
  await app.session.switchToWindow(app.mainHandle);
  const outcome = await app.session.executeAsync(
    `const [index, done] = arguments;
     ${presenterStore}.openDisplayWindow(index).then(() => done('opened'), (error) => done(String(error)));`,
    [monitorIndex],
  );
  assert.equal(outcome, 'opened');
  return displayShown(app);
}

// The display window that has just opened, once its page is up.
async function displayShown(app) {
  const handle = await app.session.otherWindowHandle(app.mainHandle);
  await app.session.switchToWindow(handle);
  await app.session.waitUntil(`return !!document.getElementById('presenter-display-root')`, 'the display page');
  await app.session.switchToWindow(app.mainHandle);
  return { handle, window: await singleWindow(DISPLAY_TITLE) };
}

// The display is gone everywhere: the operator's store, WebDriver's windows and the X server.
async function assertDisplayClosed(app) {
  await waitForDisplayGone(app);
  assert.deepEqual(await operatorState(app), {
    displayWindowOpen: false,
    isBlanked: false,
    currentIndex: 2,
    slideCount: slides.length,
  });
}

async function waitForDisplayGone(app) {
  await app.session.switchToWindow(app.mainHandle);
  await app.session.waitUntil(
    `return !${presenterStore}.session.displayWindowOpen`,
    'the operator to learn that the display closed',
  );
  await waitFor(async () => (await app.session.windowHandles()).length === 1, 'WebDriver to lose the display window');
  await waitFor(() => rig.windows.named(DISPLAY_TITLE).length === 0, 'the display X window to be destroyed');
}

async function loadVerses(app, startIndex) {
  await app.session.switchToWindow(app.mainHandle);
  await operate(app, 'loadSlides', [slides, null, startIndex]);
}

// Waits in the display window until it shows `text` (or nothing, for null) with no fade running.
async function waitForDisplayText(app, display, text, what) {
  await app.session.switchToWindow(display.handle);
  await app.session.waitUntil(
    `const root = document.getElementById('presenter-display-root');
     const shown = root.innerText.trim();
     const settled = !root.querySelector('[class*="presenter-fade-"]');
     return settled && (arguments[0] === null ? shown === '' : shown.includes(arguments[0]));`,
    what,
    [text],
  );
}

// Counts the screenshot's pixels that are not pure black, decoded by the page's own image decoder.
async function screenshotPixels(app) {
  const png = await app.session.screenshot();
  return app.session.executeAsync(
    `const [png, done] = arguments;
     const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
     createImageBitmap(new Blob([bytes], { type: 'image/png' })).then((bitmap) => {
       const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
       const context = canvas.getContext('2d');
       context.drawImage(bitmap, 0, 0);
       const { data } = context.getImageData(0, 0, bitmap.width, bitmap.height);
       let nonBlack = 0;
       for (let i = 0; i < data.length; i += 4) if (data[i] || data[i + 1] || data[i + 2]) nonBlack += 1;
       done({ width: bitmap.width, height: bitmap.height, nonBlack });
     }, (error) => done({ error: String(error) }));`,
    [png],
  );
}

// A screenshot can trail the page by a frame, so poll until the picture matches.
async function waitForPicture(app, wanted, what) {
  let last;
  await waitFor(async () => wanted((last = await screenshotPixels(app))), what).catch((failure) => {
    throw new Error(`${failure.message}; last screenshot: ${JSON.stringify(last)}`);
  });
  return last;
}

const allBlack = (picture) => picture.nonBlack === 0;
const noBlack = (picture) => picture.width > 0 && picture.nonBlack === picture.width * picture.height;

describe('an operator with a display on the second monitor', () => {
  let app;

  before(async () => {
    app = await launchApp();
  });

  after(async () => {
    await app?.session.close();
  });

  test('the monitors come in the system order with exactly one primary', async () => {
    const monitors = await invokeCommand(app.session, 'get_display_monitors');
    assert.deepEqual(monitors, {
      ok: true,
      value: [
        { name: rig.screen.primaryOutput, width: MONITOR_WIDTH, height: MONITOR_HEIGHT, scaleFactor: 1, isPrimary: true },
        { name: rig.screen.secondOutput, width: MONITOR_WIDTH, height: MONITOR_HEIGHT, scaleFactor: 1, isPrimary: false },
      ],
    });
  });

  test('a display address with a query string is refused and opens nothing', async () => {
    await app.session.switchToWindow(app.mainHandle);
    assert.deepEqual(
      await invokeCommand(app.session, 'open_presenter_window', { url: '/#/presenter-display?next=1', monitorIndex: 1 }),
      { ok: false, error: 'Presenter window URL is not allowed.' },
    );
    assert.equal((await app.session.windowHandles()).length, 1);
    assert.deepEqual(rig.windows.named(DISPLAY_TITLE), []);
  });

  test('the display covers the second monitor, undecorated, full screen and above', async () => {
    const display = await openDisplay(app, 1);
    assert.deepEqual(rig.windows.geometry(display.window), monitorRectangles[1]);
    assert.equal(rig.windows.decorationsHint(display.window), 0);
    const states = rig.windows.states(display.window);
    assert.ok(states.includes('_NET_WM_STATE_FULLSCREEN'), `window states: ${states}`);
    assert.ok(states.includes('_NET_WM_STATE_ABOVE'), `window states: ${states}`);
  });

  test('next, a verse jump, blank and unblank reach the display', async () => {
    await loadVerses(app, 0);
    const display = await openDisplay(app, 1);
    await waitForDisplayText(app, display, verses[0], 'the first verse on the display');
    await waitForPicture(app, noBlack, 'the slide over the gradient background');

    await app.session.switchToWindow(app.mainHandle);
    await operate(app, 'next');
    await waitForDisplayText(app, display, verses[1], 'the second verse after next');

    await app.session.switchToWindow(app.mainHandle);
    await operate(app, 'goTo', [3]);
    await waitForDisplayText(app, display, verses[3], 'the fourth verse after the jump');

    await app.session.switchToWindow(app.mainHandle);
    await operate(app, 'toggleBlank');
    await waitForDisplayText(app, display, null, 'the display to blank');
    const blank = await waitForPicture(app, allBlack, 'a pure black display while blanked');
    assert.deepEqual([blank.width, blank.height], [MONITOR_WIDTH, MONITOR_HEIGHT]);

    await app.session.switchToWindow(app.mainHandle);
    await operate(app, 'toggleBlank');
    await waitForDisplayText(app, display, verses[3], 'the fourth verse again after unblanking');
    await waitForPicture(app, noBlack, 'the slide over the gradient background again');
  });

  test('Escape in the display closes it and resets the blanked operator', async () => {
    await loadVerses(app, 2);
    const display = await openDisplay(app, 1);
    await operate(app, 'toggleBlank');
    await waitForDisplayText(app, display, null, 'the display to blank');
    // The key closes the window it was sent to, so the driver may report the window gone.
    await app.session.pressKey(ESCAPE).catch((failure) => {
      if (!/no such window/.test(failure.message)) throw failure;
    });
    await assertDisplayClosed(app);
  });

  test('keys pressed in the focused display step, blank and close the operator’s presentation', async () => {
    await loadVerses(app, 0);
    const display = await openDisplay(app, 1);
    await waitForDisplayText(app, display, verses[0], 'the first verse on the display');
    const presses = [
      { key: 'Next', currentIndex: 1, isBlanked: false, text: verses[1], picture: noBlack },
      { key: 'Right', currentIndex: 2, isBlanked: false, text: verses[2], picture: noBlack },
      { key: 'b', currentIndex: 2, isBlanked: true, text: null, picture: allBlack },
    ];
    for (const { key, currentIndex, isBlanked, text, picture } of presses) {
      rig.windows.pressKey(display.window, key);
      await app.session.switchToWindow(app.mainHandle);
      await app.session.waitUntil(
        `const store = ${presenterStore};
         return store.session.currentIndex === arguments[0] && store.isBlanked === arguments[1];`,
        `the operator at slide ${currentIndex}, blanked ${isBlanked}, after ${key}`,
        [currentIndex, isBlanked],
      );
      await waitForDisplayText(app, display, text, `the display after ${key}`);
      await waitForPicture(app, picture, `the audience's picture after ${key}`);
    }
    rig.windows.pressKey(display.window, 'Escape');
    await assertDisplayClosed(app);
  });

  for (const minimised of ['display', 'main']) {
    test(`minimising the ${minimised} window closes the display`, async () => {
      await loadVerses(app, 2);
      const display = await openDisplay(app, 1);
      rig.windows.minimise(minimised === 'display' ? display.window : app.mainWindow);
      try {
        await assertDisplayClosed(app);
      } finally {
        rig.windows.activate(app.mainWindow);
      }
    });
  }

  test('re-opening on the first monitor leaves one display there, and a window-manager close still resets the operator', async () => {
    await loadVerses(app, 2);
    await openDisplay(app, 1);
    const display = await openDisplay(app, 0);
    assert.deepEqual(rig.windows.geometry(display.window), monitorRectangles[0]);
    assert.equal((await operatorState(app)).displayWindowOpen, true);
    await waitForDisplayText(app, display, verses[2], 'the third verse on the new display');

    rig.windows.requestClose(display.window);
    await assertDisplayClosed(app);
  });

  test('unplugging the monitor under the display closes it and the monitor list follows', async () => {
    await loadVerses(app, 2);
    await openDisplay(app, 1);
    rig.screen.unplugSecondMonitor();
    try {
      await assertDisplayClosed(app);
      const monitors = await invokeCommand(app.session, 'get_display_monitors');
      assert.deepEqual(
        monitors.value.map((monitor) => monitor.name),
        [rig.screen.primaryOutput],
      );
    } finally {
      rig.screen.plugSecondMonitor();
    }
    await waitFor(
      async () => (await invokeCommand(app.session, 'get_display_monitors')).value?.length === 2,
      'the second monitor to come back in the monitor list',
    );
  });
});

// Signed in (an offline member), the main window's shell runs: it follows the display's monitor.
describe('an operator in the app with the display on the second monitor', () => {
  let app;

  before(async () => {
    app = await launchApp();
    await reopenAsOfflineMember(app.session, offlineMember, '#/presenter');
    await app.session.waitUntil(
      `return !!document.querySelector('.presenter-view') && !!(${presenterStore})`,
      'the presenter screen',
    );
  });

  after(async () => {
    await app?.session.close();
  });

  const waitForToast = (title) =>
    app.session.waitUntil(
      `return [...document.querySelectorAll('.k-toast__title')].some((t) => t.textContent === arguments[0])`,
      `the toast "${title}"`,
      [title],
    );

  const setReopening = (on) =>
    app.session.execute(
      `${pageStore('biblePreferences')}.setPresenterReopenOnReturn(arguments[0]);`,
      [on],
    );

  test('opening the display leaves the keyboard with the operator', async () => {
    await loadVerses(app, 0);
    rig.windows.activate(app.mainWindow);
    await waitFor(() => rig.windows.activeWindow() === Number(app.mainWindow), 'the main window to have the keyboard');
    await app.session.execute(`${presenterStore}.openDisplayWindow(1)`);
    // The window manager decides on the focus when it maps the window, before it makes it full screen.
    const displayWindow = await singleWindow(DISPLAY_TITLE);
    await waitFor(
      () => rig.windows.states(displayWindow).includes('_NET_WM_STATE_FULLSCREEN'),
      'the display to be full screen',
    );
    assert.equal(rig.windows.activeWindow(), Number(app.mainWindow));

    const display = await displayShown(app);
    await waitForDisplayText(app, display, verses[0], 'the first verse on the display');
    assert.equal(rig.windows.activeWindow(), Number(app.mainWindow));
    await app.session.switchToWindow(app.mainHandle);
    await app.session.execute(`return ${presenterStore}.closeDisplayWindow()`);
    await waitForDisplayGone(app);
  });

  test('the pointer is hidden over the display', async () => {
    await loadVerses(app, 0);
    const display = await openDisplay(app, 1);
    await waitForDisplayText(app, display, verses[0], 'the first verse on the display');
    // Whatever the pointer rests on, in the middle or at a corner of the screen.
    const cursors = await app.session.execute(
      `const points = [[innerWidth / 2, innerHeight / 2], [1, 1], [innerWidth - 2, 1], [1, innerHeight - 2],
                      [innerWidth - 2, innerHeight - 2]];
       return points.map(([x, y]) => getComputedStyle(document.elementFromPoint(x, y)).cursor);`,
    );
    assert.deepEqual(cursors, ['none', 'none', 'none', 'none', 'none']);
    await app.session.switchToWindow(app.mainHandle);
    await app.session.execute(`return ${presenterStore}.closeDisplayWindow()`);
    await waitForDisplayGone(app);
  });

  test('unplugging the display’s monitor closes it with a notice; plugging it back re-opens it there at the same slide', async () => {
    await loadVerses(app, 2);
    await openDisplay(app, 1);
    rig.screen.unplugSecondMonitor();
    try {
      await assertDisplayClosed(app);
      await waitForToast('Display disconnected');
    } finally {
      rig.screen.plugSecondMonitor();
    }
    const display = await displayShown(app);
    await waitFor(
      () => JSON.stringify(rig.windows.geometry(display.window)) === JSON.stringify(monitorRectangles[1]),
      'the display to cover the second monitor again',
    );
    await waitForDisplayText(app, display, verses[2], 'the third verse again on the display');
    await app.session.switchToWindow(app.mainHandle);
    assert.deepEqual(await operatorState(app), {
      displayWindowOpen: true,
      isBlanked: false,
      currentIndex: 2,
      slideCount: slides.length,
    });
    await waitForToast('Display reconnected');
    await app.session.execute(`return ${presenterStore}.closeDisplayWindow()`);
    await waitForDisplayGone(app);
  });

  test('with re-opening turned off, the returning monitor gets no display', async () => {
    await loadVerses(app, 2);
    await openDisplay(app, 1);
    await setReopening(false);
    rig.screen.unplugSecondMonitor();
    try {
      await assertDisplayClosed(app);
    } finally {
      rig.screen.plugSecondMonitor();
    }
    // The operator's monitor list is refreshed by the same event that re-opens a display, after
    // the re-open has asked the host: once it shows both monitors, a display would be there.
    await app.session.waitUntil(
      `return [...document.querySelectorAll('.look-panel__row')].filter((row) => row.textContent.includes('1920×1080')).length === 2`,
      'the operator’s monitor list to show both monitors again',
    );
    assert.equal((await operatorState(app)).displayWindowOpen, false);
    assert.equal((await app.session.windowHandles()).length, 1);
    assert.deepEqual(rig.windows.named(DISPLAY_TITLE), []);
    await setReopening(true);
  });
});

describe('closing the main window with a display open', () => {
  test('closes the display and ends the process', async () => {
    const app = await launchApp();
    try {
      await loadVerses(app, 0);
      await openDisplay(app, 1);
      const pid = rig.windows.pid(app.mainWindow);
      rig.windows.requestClose(app.mainWindow);
      await waitFor(() => rig.windows.named(DISPLAY_TITLE).length === 0, 'the display X window to be destroyed');
      await waitFor(() => !processRunning(pid), `the app process ${pid} to exit`);
      assert.deepEqual(rig.windows.named(MAIN_TITLE), []);
    } finally {
      await app.session.close();
    }
  });
});

// A process that has exited but was not reaped yet (a zombie) counts as ended.
function processRunning(pid) {
  try {
    return !/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));
  } catch {
    return false;
  }
}
