// A Sunday running order end to end: built through the presenter screen (a passage, a song and a
// deck), kept in the app's database across a restart, then run on the second monitor with keys
// only. The display must show every item's slides in order across the item boundaries, both ways.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join, resolve } from 'node:path';
import { invokeCommand, launchAsOfflineMember, pageStore } from '../kovalin.mjs';
import { twoMonitorRig } from './rig.mjs';
import { MONITOR_WIDTH } from './twoMonitors.mjs';
import { sqlite, temporaryDataHome, waitFor } from '../webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const dataHome = temporaryDataHome();
const database = join(dataHome, 'app.kovalin.desktop', 'kovalin_local.db');
const verses = ['There was a man of the Pharisees, named Nicodemus', 'The same came to Jesus by night'];
const song = {
  title: 'Harvest Thanks',
  sections: [
    { type: 'verse', label: 'Verse 1', text: 'We plough the fields' },
    { type: 'chorus', label: 'Chorus', text: 'All good gifts around us' },
  ],
};
// The service's slides in order: the passage's verses, the song's sections, the new-user deck.
const expectedSlides = [
  ...verses.map((text) => ({ source: 'scripture', text, shown: text })),
  ...song.sections.map(({ text }) => ({ source: 'song', text, shown: text })),
  {
    source: 'notation',
    text: 'Meeting Summary Add key points, Scripture references, and next steps for the church.',
    shown: 'Meeting Summary',
  },
];

const rig = twoMonitorRig({ dataHome });

// The app on its presenter screen, as a member who signed in on an earlier run.
async function openPresenter() {
  const session = await launchAsOfflineMember(rig.driver.base, binary, '#/presenter');
  await session.waitUntil(`return !!document.querySelector('[role="tab"]') && !!(${pageStore('services')})`, 'the presenter');
  return session;
}

const clickText = (session, selector, text) =>
  session.execute(
    `const found = [...document.querySelectorAll(arguments[0])].find((node) => node.textContent.trim() === arguments[1]);
     if (!found) return false;
     found.click();
     return true;`,
    [selector, text],
  );

async function chooseTab(session, label) {
  assert.ok(await clickText(session, '[role="tab"]', label), `the ${label} tab`);
}

async function clickWhenShown(session, selector, what) {
  await session.waitUntil(`return !!document.querySelector(arguments[0])`, what, [selector]);
  await session.click(selector);
}

async function buildService(session) {
  await chooseTab(session, 'Scripture');
  await session.waitUntil(`return !!document.querySelector('.book-list__chapters')`, 'the book list');
  assert.ok(await clickText(session, '.scripture-panel button > span:first-child', 'John'), 'the book John');
  await session.waitUntil(`return !!document.querySelector('.scripture-panel__chapter')`, 'the chapters of John');
  assert.ok(await clickText(session, '.scripture-panel__chapter', '3'), 'chapter 3');
  await clickWhenShown(session, '.passage-add button[type=submit]', 'the passage form');
  await session.waitUntil(`return ${pageStore('services')}.current?.items.length === 1`, 'the passage in a new service');

  await chooseTab(session, 'Songs');
  await clickWhenShown(session, `[aria-label="Add ${song.title} to service"]`, 'the song in the library');
  await session.waitUntil(`return ${pageStore('services')}.current?.items.length === 2`, 'the song in the service');

  await chooseTab(session, 'Decks');
  await clickWhenShown(session, '[aria-label^="Add "][aria-label$=" to service"]', 'a deck in the library');
  await session.waitUntil(`return ${pageStore('services')}.current?.items.length === 3`, 'the deck in the service');
}

// Waits until the display page shows `text` with no fade running.
async function waitForDisplayText(session, handle, text, what) {
  await session.switchToWindow(handle);
  await session.waitUntil(
    `const root = document.getElementById('presenter-display-root');
     return !!root && !root.querySelector('[class*="presenter-fade-"]') && root.innerText.includes(arguments[0]);`,
    what,
    [text],
  );
}

test('a service built before a restart runs across its items on the second monitor with keys only', async () => {
  const first = await openPresenter();
  try {
    sqlite(
      database,
      `INSERT INTO verses (book, book_short, chapter, verse, text, translation) VALUES
         ('John', 'JHN', 3, 1, '${verses[0]}', 'KJV'), ('John', 'JHN', 3, 2, '${verses[1]}', 'KJV');`,
    );
    await first.execute(`${pageStore('songs')}.addSong(arguments[0])`, [song]);
    await buildService(first);
    const listed = await invokeCommand(first, 'list_services');
    assert.deepEqual(
      listed.value.map(({ itemCount }) => itemCount),
      [3],
      'the service is kept in the database',
    );
  } finally {
    await first.close();
  }

  const session = await openPresenter();
  try {
    const mainHandle = await session.windowHandle();
    await waitFor(() => rig.windows.named('Kovalin').length === 1, 'the main X window');
    const [mainWindow] = rig.windows.named('Kovalin');
    await chooseTab(session, 'Services');
    await clickWhenShown(session, '.service-list__open', 'the kept service');
    await session.waitUntil(`return document.querySelectorAll('[data-testid="service-item"]').length === 3`, 'three items');
    await session.click('[data-testid="service-item"] .service-item__main');
    await session.waitUntil(`return ${pageStore('presenter')}.session.slides.length > 0`, 'the service live');
    assert.deepEqual(
      await session.execute(`return ${pageStore('presenter')}.session.slides.map((slide) => [slide.source, slide.text])`),
      expectedSlides.map(({ source, text }) => [source, text]),
    );
    assert.ok(await clickText(session, 'button', 'Open display'), 'the Open display button');

    const displayHandle = await session.otherWindowHandle(mainHandle);
    await waitFor(() => rig.windows.named('Kovalin Presenter').length === 1, 'the display X window');
    const [displayWindow] = rig.windows.named('Kovalin Presenter');
    assert.equal(rig.windows.geometry(displayWindow).x, MONITOR_WIDTH, 'the display on the second monitor');
    await waitForDisplayText(session, displayHandle, expectedSlides[0].shown, 'the passage’s first verse');

    const steps = [
      ...expectedSlides.slice(1).map(({ shown }, index) => ({ key: 'Next', index: index + 1, text: shown })),
      ...expectedSlides
        .slice(0, -1)
        .reverse()
        .map(({ shown }, index) => ({ key: 'Prior', index: expectedSlides.length - 2 - index, text: shown })),
    ];
    for (const { key, index, text } of steps) {
      rig.windows.pressKey(mainWindow, key);
      await session.switchToWindow(mainHandle);
      await session.waitUntil(`return ${pageStore('presenter')}.session.currentIndex === ${index}`, `slide ${index} after ${key}`);
      await waitForDisplayText(session, displayHandle, text, `“${text}” on the display after ${key}`);
    }
  } finally {
    await session.close();
  }
});
