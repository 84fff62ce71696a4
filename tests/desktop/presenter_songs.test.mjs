// The operator's song library in the desktop app: the user's own songs and the language-pack songs
// already presented stay usable after a restart with the song-pack host gone; a song never fetched
// says so instead of presenting nothing.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { resolve } from 'node:path';
import {
  offlineMember,
  reopenAsOfflineMember,
  songPackEnvironment,
  startAccountService,
  unreachableServiceEnvironment,
} from './kovalin.mjs';
import { Session, startDisplay, startDriver, temporaryDataHome, waitFor } from './webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const samplePack = resolve('services/account/songpacks/sample');
const store = (id) => `document.querySelector('#app').__vue_app__.config.globalProperties.$pinia._s.get('${id}')`;
const CUSTOM_SONG = { title: 'Harvest Thanks', verse: 'We plough the fields\nand scatter', chorus: 'All good gifts\naround us' };

let display;
let driver;
let songPackHost;

before(async () => {
  display = await startDisplay();
  songPackHost = await startAccountService({ KOVALIN_SONGPACK_DIR: samplePack });
  // The account API is out of reach (an offline session); only the song-pack host answers.
  driver = await startDriver(display.display, {
    XDG_DATA_HOME: temporaryDataHome(),
    ...(await unreachableServiceEnvironment()),
    ...songPackEnvironment(songPackHost.base),
  });
});

after(() => {
  driver?.stop();
  songPackHost?.stop();
  display?.stop();
});

// The app on its presenter screen with the Songs tab open, as the member of an earlier run.
async function openSongLibrary() {
  const session = await Session.launch(driver.base, binary);
  try {
    await session.waitUntil(
      'return location.hash.startsWith("#/login") || !!document.querySelector("nav")',
      'the first screen',
    );
    await reopenAsOfflineMember(session, offlineMember, '#/presenter');
    await session.waitUntil('return !!document.querySelector(\'[role="tab"]\')', 'the library tabs');
    await session.execute(
      `[...document.querySelectorAll('[role="tab"]')].find((tab) => tab.textContent.trim() === 'Songs').click()`,
    );
    await session.waitUntil('return !!document.querySelector(\'input[placeholder="Search songs…"]\')', 'the Songs tab');
    return session;
  } catch (failure) {
    await session.close();
    throw failure;
  }
}

const clickButtonNamed = (session, name) =>
  session.execute(
    `const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0]);
     if (!button) throw new Error('no button ' + arguments[0]);
     button.click();`,
    [name],
  );

const presentSong = (session, title) =>
  session.execute(
    `[...document.querySelectorAll('.songs-panel__song')]
       .find((row) => row.querySelector('.songs-panel__title').textContent === arguments[0]).click()`,
    [title],
  );

const waitForToast = (session, title) =>
  session.waitUntil(
    `return [...document.querySelectorAll('.k-toast__title')].some((t) => t.textContent === arguments[0])`,
    `the toast "${title}"`,
    [title],
  );

const presentedSlides = (session) =>
  session.execute(`return ${store('presenter')}.session.slides.map((s) => s.songTitle + ' | ' + s.text)`);

async function waitForSlidesOf(session, title) {
  await session.waitUntil(
    `const slides = ${store('presenter')}.session.slides;
     return slides.length > 0 && slides.every((slide) => slide.songTitle === arguments[0]) &&
       document.querySelector('[data-testid="slide-counter"]')?.textContent.trim() === '1 / ' + slides.length`,
    `the slides of ${title}`,
    [title],
  );
  return presentedSlides(session);
}

async function addCustomSong(session) {
  await clickButtonNamed(session, 'Add song');
  await session.waitUntil('return !!document.querySelector("#presenter-song-form")', 'the song editor');
  await clickButtonNamed(session, 'Add section');
  await session.execute(
    `const type = (field, value) => {
       field.value = value;
       field.dispatchEvent(new Event('input', { bubbles: true }));
     };
     const form = document.querySelector('#presenter-song-form');
     type(form.querySelector('input[placeholder="Amazing Grace"]'), arguments[0].title);
     const [verse, chorus] = form.querySelectorAll('textarea');
     type(verse, arguments[0].verse);
     type(chorus, arguments[0].chorus);`,
    [CUSTOM_SONG],
  );
  await clickButtonNamed(session, 'Save song');
  await waitForToast(session, 'Song saved');
}

test('own songs and presented pack songs outlive a restart without the song-pack host; others say so', async () => {
  let session = await openSongLibrary();
  let morningHymn;
  try {
    const status = await session.executeAsync(
      `const done = arguments[arguments.length - 1];
       const packs = ${store('languageSongs')};
       packs.downloadPack('Malayalam').then(() => done(packs.packs.Malayalam.status), (e) => done(String(e)));`,
    );
    assert.equal(status, 'ready');
    await session.waitUntil(
      `const titles = [...document.querySelectorAll('.songs-panel__title')].map((t) => t.textContent);
       return titles.includes('Morning Hymn') && titles.includes('God Is Love')`,
      'the Malayalam songs in the library',
    );
    await addCustomSong(session);
    await presentSong(session, 'Morning Hymn');
    morningHymn = await waitForSlidesOf(session, 'Morning Hymn');
  } finally {
    await session.close();
  }

  songPackHost.stop();
  await waitFor(
    () => fetch(songPackHost.base).then(() => false, () => true),
    'the song-pack host to stop answering',
  );

  session = await openSongLibrary();
  try {
    await presentSong(session, CUSTOM_SONG.title);
    assert.deepEqual(await waitForSlidesOf(session, CUSTOM_SONG.title), [
      `${CUSTOM_SONG.title} | ${CUSTOM_SONG.verse}`,
      `${CUSTOM_SONG.title} | ${CUSTOM_SONG.chorus}`,
    ]);

    await presentSong(session, 'Morning Hymn');
    assert.deepEqual(await waitForSlidesOf(session, 'Morning Hymn'), morningHymn);

    await presentSong(session, 'God Is Love');
    await waitForToast(session, 'Could not load song');
    assert.deepEqual(await presentedSlides(session), morningHymn);
  } finally {
    await session.close();
  }
});
