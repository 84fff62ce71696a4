// The Bible reader in the desktop app with no account service and no Bible web service: every
// verse comes from the offline Bibles in the local database, and highlights survive a restart.
import { before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join, resolve } from 'node:path';
import { offlineMember, reopenAsOfflineMember, unreachableServiceEnvironment } from './kovalin.mjs';
import { Session, displayForTests, startDriver, temporaryDataHome } from './webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const importer = resolve(process.env.KOVALIN_BIBLE_IMPORT ?? 'build/tools/bible_import/kovalin-bible-import');
const dataHome = temporaryDataHome();
const desktop = displayForTests();
let driver;

before(async () => {
  await desktop.ready();
  execFileSync(importer, ['--database', join(dataHome, 'app.kovalin.desktop', 'kovalin_local.db')], {
    stdio: 'ignore',
  });
  // Nothing listens at the service addresses: the session restores offline from the cached user.
  driver = await startDriver(desktop.display, { XDG_DATA_HOME: dataHome, ...(await unreachableServiceEnvironment()) });
  desktop.stopAfterwards(driver.stop);
});

// Launches the app and waits for its first screen, once the start-up session restore has settled.
async function launch() {
  const session = await Session.launch(driver.base, binary);
  await session.waitUntil(
    'return location.hash.startsWith("#/login") || !!document.querySelector(".bible-verse, nav")',
    'the first screen',
  );
  return session;
}

async function openReader() {
  const session = await launch();
  await reopenAsOfflineMember(session, offlineMember, '#/bible');
  await session.waitUntil('return document.querySelectorAll(".bible-verse").length > 0', 'verses');
  return session;
}

const verseText = (session, number) =>
  session.execute(`return document.querySelector('.bible-verse[data-verse="${number}"]')?.textContent`);

test('reads Genesis 1, searches John 3:16 and keeps a highlight across a restart', async () => {
  let session = await openReader();
  try {
    assert.equal(await session.execute('return document.querySelectorAll(".bible-verse").length'), 31);
    assert.equal(await verseText(session, 1), '1In the beginning God created the heaven and the earth.');

    await session.execute(
      `const field = document.querySelector('[aria-label="Search the Bible"] input, input[placeholder^="Try John 3:16"]');
       if (!field) document.querySelector('button[aria-label="Search Bible"]')?.click();`,
    );
    await session.waitUntil('return !!document.querySelector(\'input[placeholder^="Try John 3:16"]\')', 'search');
    await session.execute(
      `const field = document.querySelector('input[placeholder^="Try John 3:16"]');
       field.value = 'John 3:16';
       field.dispatchEvent(new Event('input', { bubbles: true }));`,
    );
    await session.waitUntil('return document.querySelectorAll(".bible-search__result").length === 1', 'one result');
    assert.equal(await session.execute('return document.querySelector(".bible-search__reference").innerText'), 'John 3:16');
    await session.click('.bible-search__result');
    await session.waitUntil(
      'return document.querySelector(".bible-chapter-bar__title")?.textContent === "John 3"',
      'John 3',
    );
    assert.match(await verseText(session, 16), /^16For God so loved the world/);

    await session.execute(
      `const verse = document.querySelector('.bible-verse[data-verse="16"]');
       const box = verse.getBoundingClientRect();
       verse.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2,
         clientX: box.left + 10, clientY: box.top + 5 }));`,
    );
    await session.waitUntil('return !!document.querySelector(\'button[aria-label="Yellow"]\')', 'the verse menu');
    await session.click('button[aria-label="Yellow"]');
    await session.waitUntil(
      `return document.querySelector('.bible-verse[data-verse="16"]').className.includes('bible-verse--yellow')`,
      'the highlight',
    );
  } finally {
    await session.close();
  }

  session = await launch();
  try {
    const stored = await session.execute(
      `return JSON.parse(localStorage.getItem(arguments[0]))`,
      [`kovalin:verse-annotations:${offlineMember.id}`],
    );
    assert.deepEqual(stored.highlights, { 'John.3.16': 'yellow' });
  } finally {
    await session.close();
  }
});
