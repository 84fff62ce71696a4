// The real desktop binary under Xvfb, driven by WebKitWebDriver: the page calls native commands
// through the real bridge and reads their answers.
import { before, test } from 'node:test';
import assert from 'node:assert/strict';
import { join, resolve } from 'node:path';
import { invokeCommand, unreachableServiceEnvironment } from './kovalin.mjs';
import { Session, displayForTests, sqlite, startDriver, temporaryDataHome } from './webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const dataHome = temporaryDataHome();
const database = join(dataHome, 'app.kovalin.desktop', 'kovalin_local.db');
const desktop = displayForTests();
let session;

const invoke = (cmd, args) => invokeCommand(session, cmd, args);

before(async () => {
  await desktop.ready();
  const driver = await startDriver(desktop.display, { XDG_DATA_HOME: dataHome, ...(await unreachableServiceEnvironment()) });
  desktop.stopAfterwards(driver.stop);
  session = await Session.open(driver.base, binary);
  desktop.stopAfterwards(() => session.close());
});

test('the main window shows the embedded UI with its label', async () => {
  assert.match(await session.currentUrl(), /^kovalin:\/\/app\/index\.html/);
  assert.equal(await session.execute('return window.__KOVALIN_WINDOW_LABEL__'), 'main');
  assert.equal(await session.execute('return document.title'), 'Kovalin');
});

test('a fresh database answers the built-in catalogue and empty chapters', async () => {
  const books = await invoke('get_book_list', {});
  assert.equal(books.ok, true);
  assert.equal(books.value.length, 66);
  assert.deepEqual(books.value[42], { longName: 'John', shortName: 'JHN', chapters: 21, testament: 'NT' });
  assert.deepEqual(await invoke('get_chapter', { book: 'JHN', chapter: 3, translation: 'KJV' }), {
    ok: true,
    value: [],
  });
});

test('stored verses come back through the bridge in order', async () => {
  // The app holds the database open in WAL mode; an outside writer may add rows meanwhile.
  sqlite(
    database,
    `INSERT INTO verses (book, book_short, chapter, verse, text, translation) VALUES
       ('John', 'JHN', 3, 17, 'For God sent not his Son', 'KJV'),
       ('John', 'JHN', 3, 16, 'For God so loved the world', 'KJV');`,
  );
  assert.deepEqual(await invoke('get_book_list', {}), {
    ok: true,
    value: [{ longName: 'John', shortName: 'JHN', chapters: 3, testament: 'NT' }],
  });
  const chapter = await invoke('get_chapter', { book: 'JHN', chapter: 3, translation: 'KJV' });
  assert.deepEqual(
    chapter.value.map((verse) => [verse.verse, verse.text]),
    [
      [16, 'For God so loved the world'],
      [17, 'For God sent not his Son'],
    ],
  );
  assert.deepEqual(chapter.value[0], {
    book: 'John',
    bookShort: 'JHN',
    chapter: 3,
    verse: 16,
    text: 'For God so loved the world',
    translation: 'KJV',
  });
});

test('failures settle as error texts', async () => {
  assert.deepEqual(await invoke('get_chapter', { book: 'JHN', chapter: -1, translation: 'KJV' }), {
    ok: false,
    error:
      'invalid args `chapter` for command `get_chapter`: invalid value: integer `-1`, expected an unsigned 32-bit integer',
  });
  assert.deepEqual(await invoke('no_such_command', {}), { ok: false, error: 'command no_such_command not found' });
});

test('events emitted from the page come back to it', async () => {
  const payload = await session.executeAsync(
    `const done = arguments[0];
     const shell = window.__kovalinShell;
     const original = shell.dispatchEvent.bind(shell);
     shell.dispatchEvent = (name, payload) => { original(name, payload); if (name === 'test:ping') done(payload); };
     window.webkit.messageHandlers.kovalin.postMessage({ kind: 'emit', event: 'test:ping', payload: { n: 1 }, target: null });`,
  );
  assert.deepEqual(payload, { n: 1 });
});
