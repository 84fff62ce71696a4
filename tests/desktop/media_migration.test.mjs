// Pictures kept inside local-storage records move into the media store at start, and a move
// interrupted by a kill is finished by the next start with nothing lost.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash, randomBytes } from 'node:crypto';
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { invokeCommand, launchWithDataHome } from './kovalin.mjs';
import { displayForTests, temporaryDataHome } from './webdriver.mjs';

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

test('a deck with 40 photo backgrounds (about 20 MB) saves and survives a restart', async () => {
  const dataHome = temporaryDataHome();
  const photos = Array.from({ length: 40 }, () =>
    Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), randomBytes(500_000 - 4)]),
  );
  let session = await launch(dataHome);
  try {
    const slides = [];
    for (const [index, bytes] of photos.entries()) {
      const stored = await invokeCommand(session, 'store_media', { dataUrl: dataUrl(bytes) });
      assert.equal(stored.ok, true, JSON.stringify(stored));
      slides.push({ verseRef: `s${index}`, background: { type: 'image', value: stored.value.address } });
    }
    await session.execute(`localStorage.setItem(arguments[0], arguments[1])`, [
      DECKS_KEY,
      JSON.stringify([{ id: 'photos', slides }]),
    ]);
    // Addresses only: the record stays small whatever the pictures weigh.
    assert.ok((await session.execute(`return localStorage.getItem(arguments[0]).length`, [DECKS_KEY])) < 10_000);
  } finally {
    await session.close();
  }

  session = await launch(dataHome);
  try {
    const stored = JSON.parse(await session.execute(`return localStorage.getItem(arguments[0])`, [DECKS_KEY]));
    const sizes = await session.executeAsync(
      `const [addresses, done] = arguments;
       Promise.all(addresses.map((a) => fetch(a).then((r) => r.arrayBuffer()).then((b) => b.byteLength)))
         .then(done, () => done(null));`,
      [stored[0].slides.map((slide) => slide.background.value)],
    );
    assert.deepEqual(
      sizes,
      photos.map((bytes) => bytes.length),
    );
  } finally {
    await session.close();
  }
});
