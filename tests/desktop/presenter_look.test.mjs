// The display window of the real app follows the look chosen in the main window while it is open:
// both windows share one web context, so a change to the stored preferences reaches the display
// at once. Leaving the presenter screen leaves the display running and marks it live.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { resolve } from 'node:path';
import { offlineMember, pageStore, reopenAsOfflineMember, unreachableServiceEnvironment } from './kovalin.mjs';
import { Session, displayForTests, startDriver, temporaryDataHome } from './webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const SLIDE = {
  source: 'scripture',
  verseRef: 'Genesis.1.1',
  book: 'Genesis',
  chapter: 1,
  verse: 1,
  text: 'In the beginning God created the heaven and the earth.',
};

const desktop = displayForTests();

// The fitted size and the words of the slide the display window draws, as JSON, or null before one.
const readLook = `(() => {
  const box = document.querySelector('[data-testid="presenter-slide-text"]');
  return box && JSON.stringify({ textPx: Number(box.dataset.textPx), text: box.innerText.replace(/\\s+/g, ' ').trim() });
})()`;
const displayedLook = async (session) => JSON.parse(await session.execute(`return ${readLook}`));


test('a look chosen while the display is open reaches it, and leaving the screen keeps it live', async () => {
  const driver = await startDriver(desktop.display, {
    XDG_DATA_HOME: temporaryDataHome(),
    NO_AT_BRIDGE: '1',
    ...(await unreachableServiceEnvironment()),
  });
  desktop.stopAfterwards(driver.stop);
  const session = await Session.launch(driver.base, binary);
  try {
    await session.waitUntil(`return document.readyState === 'complete' && !!(${pageStore('presenter')})`, 'the app');
    await reopenAsOfflineMember(session, offlineMember, '#/presenter');
    await session.waitUntil(`return !!document.querySelector('[data-testid="presenter-preview"]')`, 'the presenter');
    const mainHandle = await session.windowHandle();
    await session.execute(
      `${pageStore('biblePreferences')}.setPresenterFontScale('large');
       ${pageStore('biblePreferences')}.setPresenterShowVerseRef(true);
       ${pageStore('presenter')}.loadSlides([arguments[0]]);
       void ${pageStore('presenter')}.openDisplayWindow(0);`,
      [SLIDE],
    );
    await session.switchToWindow(await session.otherWindowHandle(mainHandle));
    await session.waitUntil(`return ${readLook} !== null`, 'the slide on the display');
    assert.deepEqual(await displayedLook(session), {
      textPx: 80,
      text: `${SLIDE.text} Genesis 1:1`,
    });

    await session.switchToWindow(mainHandle);
    await session.execute(
      `${pageStore('biblePreferences')}.setPresenterFontScale('comfortable');
       ${pageStore('biblePreferences')}.setPresenterShowVerseRef(false);
       location.hash = '#/bible';`,
    );
    await session.waitUntil(`return !!document.querySelector('[data-testid="sidebar-live-mark"]')`, 'the live mark');
    assert.equal(await session.execute(`return ${pageStore('presenter')}.session.displayWindowOpen`), true);

    await session.switchToWindow(await session.otherWindowHandle(mainHandle));
    await session.waitUntil(`return JSON.parse(${readLook}).textPx === 64`, 'the new text size on the display');
    assert.deepEqual(await displayedLook(session), { textPx: 64, text: SLIDE.text });
  } finally {
    await session.close();
  }
});
