// Pictures kept inside local-storage records move into the media store at start, and a move
// interrupted by a kill is finished by the next start with nothing lost.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash, randomBytes } from 'node:crypto';
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { PHOTO_SOURCE, invokeCommand, launchWithDataHome, pageStore } from './kovalin.mjs';
import { displayForTests, temporaryDataHome, waitFor } from './webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const desktop = displayForTests();
const DECKS_KEY = 'kovalin:notations:v1';
const PICTURE_BYTES = 250_000;

const picture = () => Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), randomBytes(PICTURE_BYTES - 4)]);
const dataUrl = (bytes) => `data:image/jpeg;base64,${bytes.toString('base64')}`;
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

const launch = async (dataHome) => (await launchWithDataHome(desktop, binary, dataHome)).session;

test('an interrupted move of pictures into the media store is finished by the next start', async () => {
  const dataHome = temporaryDataHome();
  const media = join(dataHome, 'app.kovalin.desktop', 'media');
  const pictures = [picture(), picture(), picture(), picture()];
  const deck = {
    id: 'd1',
    slides: pictures.map((bytes, index) => ({
      verseRef: `s${index}`,
      background: { type: 'image', value: dataUrl(bytes) },
    })),
  };

  // A start killed halfway: two pictures stored, a half-written file left, the record still old.
  let session = await launch(dataHome);
  try {
    for (const bytes of pictures.slice(0, 2))
      assert.equal((await invokeCommand(session, 'store_media', { dataUrl: dataUrl(bytes) })).ok, true);
    await session.execute(`localStorage.setItem(arguments[0], arguments[1])`, [DECKS_KEY, JSON.stringify([deck])]);
  } finally {
    await session.close();
  }
  writeFileSync(join(media, '.tmp-Ab12Cd'), pictures[2].subarray(0, 1000));

  session = await launch(dataHome);
  try {
    await session.waitUntil(`return !localStorage.getItem(arguments[0]).includes('data:image')`, 'the moved record', [
      DECKS_KEY,
    ]);
    const stored = JSON.parse(await session.execute(`return localStorage.getItem(arguments[0])`, [DECKS_KEY]));
    assert.deepEqual(
      stored[0].slides.map((slide) => slide.background.value),
      pictures.map((bytes) => `kovalin://app/media/${sha256(bytes)}`),
    );
    assert.deepEqual(readdirSync(media).sort(), pictures.map(sha256).sort());
    for (const bytes of pictures) assert.ok(readFileSync(join(media, sha256(bytes))).equals(bytes));
    const loaded = await session.executeAsync(
      `const [source, done] = arguments;
       fetch(source).then((r) => r.arrayBuffer()).then((b) => done(b.byteLength), () => done(-1));`,
      [stored[0].slides[3].background.value],
    );
    assert.equal(loaded, PICTURE_BYTES);
    // A picture no record refers to any more goes at the next start.
    await session.execute(`localStorage.setItem(arguments[0], '[]')`, [DECKS_KEY]);
  } finally {
    await session.close();
  }

  session = await launch(dataHome);
  try {
    await session.waitUntil(`return true`, 'the started app');
    assert.equal(existsSync(join(media, sha256(pictures[0]))), false);
    assert.deepEqual(readdirSync(media), []);
  } finally {
    await session.close();
  }
});

// Runs in the page: makes `count` photos, stores each in the media store and answers the deck's
// slides, which hold only the pictures' addresses.
const STORE_PHOTOS = `
  const [count, done] = arguments;
  ${PHOTO_SOURCE}
  (async () => {
    const slides = [];
    let bytes = 0;
    for (let index = 0; index < count; index += 1) {
      const dataUrl = photo(index, 0.95);
      bytes += Math.floor(((dataUrl.length - dataUrl.indexOf(',') - 1) * 3) / 4);
      const reply = JSON.parse(await window.webkit.messageHandlers.kovalin.postMessage(
        { kind: 'invoke', cmd: 'store_media', args: { dataUrl } }));
      if (!reply.ok) throw new Error(reply.error);
      slides.push({ source: 'notation', verseRef: 'photo-' + index, title: 'Photo ' + index, text: 'Photo ' + index,
                    background: { type: 'image', value: reply.value.address, textTone: 'light' }, elements: [] });
    }
    return { slides, bytes };
  })().then(done, (error) => done({ error: String(error) }));`;

// Display page: whether the stage's background is the picture at `address`, decoded at full size.
const SHOWS_PICTURE = `
  const [address, done] = arguments;
  const painted = [...document.querySelectorAll('#presenter-display-root *')]
    .some((element) => getComputedStyle(element).backgroundImage.includes(address));
  if (!painted) return done(false);
  const image = new Image();
  image.src = address;
  image.decode().then(() => done(image.naturalWidth === 1920 && image.naturalHeight === 1080), () => done(false));`;


test('a deck with 40 photo backgrounds (about 20 MB) saves, survives a restart and presents on the display', async () => {
  const dataHome = temporaryDataHome();
  let session = await launch(dataHome);
  let made;
  try {
    made = await session.executeAsync(STORE_PHOTOS, [40]);
    assert.equal(made.error, undefined, made.error);
    assert.ok(made.bytes > 15_000_000, `the photos weigh ${made.bytes} bytes`);
    await session.execute(`localStorage.setItem(arguments[0], arguments[1])`, [
      DECKS_KEY,
      JSON.stringify([{ id: 'photos', slides: made.slides }]),
    ]);
    // Addresses only: the record stays small whatever the pictures weigh.
    assert.ok((await session.execute(`return localStorage.getItem(arguments[0]).length`, [DECKS_KEY])) < 20_000);
  } finally {
    await session.close();
  }

  session = await launch(dataHome);
  try {
    const slides = JSON.parse(await session.execute(`return localStorage.getItem(arguments[0])`, [DECKS_KEY]))[0].slides;
    assert.deepEqual(slides, made.slides);
    const mainHandle = await session.windowHandle();
    await session.waitUntil(`return !!(${pageStore('presenter')})`, 'the presenter store');
    await session.execute(
      `${pageStore('presenter')}.loadSlides(arguments[0]); void ${pageStore('presenter')}.openDisplayWindow(0);`,
      [slides],
    );
    const display = await session.otherWindowHandle(mainHandle);
    for (const [index, slide] of slides.entries()) {
      await session.switchToWindow(mainHandle);
      await session.execute(`${pageStore('presenter')}.goTo(arguments[0])`, [index]);
      await session.switchToWindow(display);
      await waitFor(
        () => session.executeAsync(SHOWS_PICTURE, [slide.background.value]),
        `photo ${index} on the display`,
      );
    }
  } finally {
    await session.close();
  }
});
