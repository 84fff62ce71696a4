// Notation decks in the desktop app: a deck with a dragged block and an imported 2.5 MB picture
// comes back unchanged after a restart, and a full local storage warns without signing the user
// out. Decks live on this device, so the account service stays out of reach throughout.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { resolve } from 'node:path';
import { crc32, deflateSync } from 'node:zlib';
import { offlineMember, pageStore, reopenAsOfflineMember, unreachableServiceEnvironment } from './kovalin.mjs';
import { Session, displayForTests, startDriver, temporaryDataHome } from './webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const DECKS_KEY = 'kovalin:notations:v1';
const BLOCK = '[aria-label="Text block Meeting Summary"]';
const IMPORT_LIMIT_BYTES = 2_500_000;
const currentDeck = `${pageStore('notations')}.currentDeck`;

const desktop = displayForTests();

// A driver whose app keeps its data in a fresh data home across launches, with no service.
async function offlineDriver() {
  const driver = await startDriver(desktop.display, {
    XDG_DATA_HOME: temporaryDataHome(),
    ...(await unreachableServiceEnvironment()),
  });
  desktop.stopAfterwards(driver.stop);
  return driver;
}

// The app on its notes screen, as a member who signed in on an earlier run.
async function openEditor(driver) {
  const session = await Session.launch(driver.base, binary);
  try {
    // Until its first screen is up the app may still route, and would drop the session set below.
    await session.waitUntil(
      'return location.hash.startsWith("#/login") || !!document.querySelector("nav")',
      'the first screen',
    );
    await reopenAsOfflineMember(session, offlineMember, '#/notes');
    await session.waitUntil(`return !!document.querySelector(${JSON.stringify(BLOCK)})`, 'the notation stage');
    return session;
  } catch (failure) {
    await session.close();
    throw failure;
  }
}

const storedDecks = (session) =>
  session.execute(`return JSON.parse(localStorage.getItem(arguments[0]) ?? '[]')`, [DECKS_KEY]);

const firstSlide = async (session) => (await storedDecks(session))[0]?.slides[0];

function pngChunk(type, data) {
  const typed = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const checksum = Buffer.alloc(4);
  checksum.writeUInt32BE(crc32(typed));
  return Buffer.concat([length, typed, checksum]);
}

// A 3200 × 1800 PNG of just under 2.5 MB: its top rows are noise, which no compression shrinks.
function photoNearImportLimit() {
  const width = 3200;
  const height = 1800;
  const rowBytes = 1 + width * 3;
  const noisyRows = Math.floor((IMPORT_LIMIT_BYTES - 40_000) / rowBytes);
  const pixels = Buffer.alloc(rowBytes * height, 0x40);
  for (let row = 0; row < height; row += 1) pixels[row * rowBytes] = 0;
  for (let row = 0; row < noisyRows; row += 1) randomBytes(width * 3).copy(pixels, row * rowBytes + 1);
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header),
    pngChunk('IDAT', deflateSync(pixels, { level: 9 })),
    pngChunk('IEND', Buffer.alloc(0)),
  ]);
}

// Hands the file to the inspector's picker as a user's choice would arrive.
async function importBackground(session, png) {
  await session.execute(
    `const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
     const transfer = new DataTransfer();
     transfer.items.add(new File([bytes], 'sanctuary.png', { type: 'image/png' }));
     const picker = document.querySelector('input[type="file"][aria-label="Import image"]');
     picker.files = transfer.files;
     picker.dispatchEvent(new Event('change', { bubbles: true }));`,
    [png.toString('base64')],
  );
}

const imageSize = (session, dataUrl) =>
  session.executeAsync(
    `const [source, done] = arguments;
     const picture = new Image();
     picture.onload = () => done([picture.naturalWidth, picture.naturalHeight]);
     picture.onerror = () => done('undecodable');
     picture.src = source;`,
    [dataUrl],
  );

const toastTexts = (session) =>
  session.execute(`return [...document.querySelectorAll('.k-toast')].map((t) => t.innerText.replace(/\\s+/g, ' ').trim())`);

const toastShown = (title) =>
  `return [...document.querySelectorAll('.k-toast__title')].some((t) => t.textContent.trim() === ${JSON.stringify(title)})`;

test('a deck with a dragged block and a 2.5 MB picture comes back unchanged after a restart', async () => {
  const driver = await offlineDriver();
  const png = photoNearImportLimit();
  assert.ok(png.length > IMPORT_LIMIT_BYTES - 100_000 && png.length < IMPORT_LIMIT_BYTES, `${png.length} bytes`);

  let session = await openEditor(driver);
  let before;
  try {
    const startY = await session.execute(`return ${currentDeck}.slides[0].elements[0].y`);
    const box = await session.execute(
      `const box = document.querySelector(arguments[0]).getBoundingClientRect();
       return { x: box.x + 20, y: box.y + 10 };`,
      [BLOCK],
    );
    await session.drag(box, { x: box.x + 4, y: box.y + 90 });
    await session.waitUntil(
      `const element = JSON.parse(localStorage.getItem(arguments[0]) ?? '[]')[0]?.slides[0]?.elements[0];
       return element !== undefined && element.y !== arguments[1];`,
      'the dragged block to be stored',
      [DECKS_KEY, startY],
    );

    await importBackground(session, png);
    await session.waitUntil(
      `return [...document.querySelectorAll('.k-toast__title')].some((t) => t.textContent.includes('Background'))`,
      'the import to finish',
    );
    assert.deepEqual(await toastTexts(session), ['Background imported sanctuary.png']);
    before = await firstSlide(session);
    assert.equal(before.background.type, 'image');
    assert.deepEqual(await imageSize(session, before.background.value), [1920, 1080]);
  } finally {
    await session.close();
  }

  session = await openEditor(driver);
  try {
    const after = await firstSlide(session);
    assert.deepEqual(after.elements, before.elements);
    assert.equal(after.background.value, before.background.value);
    assert.deepEqual(await imageSize(session, after.background.value), [1920, 1080]);
  } finally {
    await session.close();
  }
});

test('a full local storage warns that the deck was not saved and keeps the user signed in', async () => {
  const session = await openEditor(await offlineDriver());
  try {
    const slideCount = () => session.execute(`return ${currentDeck}.slides.length`);
    const slidesBefore = await slideCount();
    // Fills local storage to the last character, as songs and pictures can on a real machine.
    await session.execute(
      `let index = 0;
       for (let size = 1 << 20; size >= 1; size = Math.floor(size / 4)) {
         for (;;) {
           try {
             localStorage.setItem('filler-' + index, 'x'.repeat(size));
             index += 1;
           } catch {
             break;
           }
         }
       }`,
    );
    await session.click('button[aria-label="New slide"]');
    await session.waitUntil(toastShown('Deck not saved on this device'), 'the storage warning');
    // The new slide stays in the open deck; what is stored is the deck before it.
    assert.equal(await slideCount(), slidesBefore + 1);
    assert.notEqual((await storedDecks(session))[0]?.slides.length, slidesBefore + 1);
    assert.equal(await session.execute(`return localStorage.getItem('kovalin:session')`), '1');

    // Still signed in: another screen opens instead of the sign-in form.
    await session.execute(`location.hash = '#/bible'`);
    await session.waitUntil('return location.hash === "#/bible"', 'the Bible screen');
    await session.waitUntil(
      `return !!document.querySelector('nav') && !document.querySelector('input[type=password]')`,
      'the signed-in shell',
    );
  } finally {
    await session.close();
  }
});
