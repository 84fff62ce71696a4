// The song library in the desktop app: the user's own songs and the language-pack songs already
// presented stay usable after a restart with the song-pack host gone, a song never fetched says so
// instead of presenting nothing, and a pack whose index fails can be downloaded again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { resolve } from 'node:path';
import {
  offlineMember,
  pageStore,
  register,
  reopenAsOfflineMember,
  signInThroughForm,
  songPackEnvironment,
  startAccountService,
  unreachableServiceEnvironment,
} from './kovalin.mjs';
import { Session, displayForTests, startDriver, temporaryDataHome, waitFor } from './webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const samplePack = resolve('services/account/songpacks/sample');
const CUSTOM_SONG = { title: 'Harvest Thanks', verse: 'We plough the fields\nand scatter', chorus: 'All good gifts\naround us' };

const desktop = displayForTests();

// A WebKitWebDriver whose app gets `env`, on a fresh data home; stopped after the file's tests.
async function driverWith(env) {
  const driver = await startDriver(desktop.display, { XDG_DATA_HOME: temporaryDataHome(), ...env });
  desktop.stopAfterwards(driver.stop);
  return driver;
}

async function serviceWithSamplePack() {
  const service = await startAccountService({ KOVALIN_SONGPACK_DIR: samplePack });
  desktop.stopAfterwards(service.stop);
  return service;
}

// A song-pack API whose first answer is 500; later requests reach the stand-in at `upstream`.
async function startIndexHostFailingOnce(upstream) {
  let failuresLeft = 1;
  const cors = { 'access-control-allow-origin': '*', 'access-control-allow-headers': 'accept' };
  const server = createServer(async (request, response) => {
    if (request.method === 'OPTIONS') return response.writeHead(204, cors).end();
    if (failuresLeft > 0) {
      failuresLeft -= 1;
      return response.writeHead(500, { ...cors, 'content-type': 'application/json' }).end('{"message":"boom"}');
    }
    const answer = await fetch(upstream + request.url, { headers: { accept: request.headers.accept ?? '' } });
    response
      .writeHead(answer.status, { ...cors, 'content-type': answer.headers.get('content-type') ?? 'text/plain' })
      .end(Buffer.from(await answer.arrayBuffer()));
  });
  await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
  desktop.stopAfterwards(() => server.close());
  return `http://127.0.0.1:${server.address().port}`;
}

async function launch(driver) {
  const session = await Session.launch(driver.base, binary);
  await session.waitUntil(
    'return location.hash.startsWith("#/login") || !!document.querySelector("nav")',
    'the first screen',
  );
  return session;
}

async function openSongsTab(session) {
  await session.waitUntil('return !!document.querySelector(\'[role="tab"]\')', 'the library tabs');
  await session.execute(
    `[...document.querySelectorAll('[role="tab"]')].find((tab) => tab.textContent.trim() === 'Songs').click()`,
  );
  await session.waitUntil('return !!document.querySelector(\'input[placeholder="Search songs…"]\')', 'the Songs tab');
}

// The app on its presenter screen with the Songs tab open, as the member of an earlier run.
async function openSongLibrary(driver) {
  const session = await launch(driver);
  try {
    await reopenAsOfflineMember(session, offlineMember, '#/presenter');
    await openSongsTab(session);
    return session;
  } catch (failure) {
    await session.close();
    throw failure;
  }
}

const songTitles = (session) =>
  session.execute(`return [...document.querySelectorAll('.songs-panel__title')].map((t) => t.textContent)`);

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
  session.execute(`return ${pageStore('presenter')}.session.slides.map((s) => s.songTitle + ' | ' + s.text)`);

async function waitForSlidesOf(session, title) {
  await session.waitUntil(
    `const slides = ${pageStore('presenter')}.session.slides;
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
  const songPackHost = await serviceWithSamplePack();
  // The account API is out of reach (an offline session); only the song-pack host answers.
  const driver = await driverWith({
    ...(await unreachableServiceEnvironment()),
    ...songPackEnvironment(songPackHost.base),
  });
  let session = await openSongLibrary(driver);
  let morningHymn;
  try {
    const status = await session.executeAsync(
      `const done = arguments[arguments.length - 1];
       const packs = ${pageStore('languageSongs')};
       packs.downloadPack('Malayalam').then(() => done(packs.packs.Malayalam.status), (e) => done(String(e)));`,
    );
    assert.equal(status, 'ready');
    await waitFor(async () => {
      const titles = await songTitles(session);
      return titles.includes('Morning Hymn') && titles.includes('God Is Love');
    }, 'the Malayalam songs in the library');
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

  session = await openSongLibrary(driver);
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

const packCard = (language) =>
  `[...document.querySelectorAll('.pack-card')].find((card) =>
     card.querySelector('.pack-card__language')?.textContent === ${JSON.stringify(language)})`;

test('a pack whose index answers 500 shows the failure, and Try again downloads it', async () => {
  const service = await serviceWithSamplePack();
  const account = { email: 'lois@example.org', password: 'Lystra-Grandmother-2', displayName: 'Lois' };
  await register(service, account);
  const driver = await driverWith({
    ...service.appEnvironment,
    ...songPackEnvironment(service.base),
    KOVALIN_SONG_PACK_API_BASE_URL: await startIndexHostFailingOnce(`${service.base}/songpacks/api`),
  });
  const session = await launch(driver);
  try {
    await signInThroughForm(session, account);
    await session.execute(`location.hash = '#/settings'`);
    await session.waitUntil('return !!document.querySelector(\'nav[aria-label="Settings sections"]\')', 'Settings');
    await clickButtonNamed(session, 'Songs & media');
    await session.waitUntil(`return !!${packCard('Malayalam')}`, 'the Malayalam pack card');
    const clickInCard = (name) =>
      session.execute(
        `[...${packCard('Malayalam')}.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0]).click()`,
        [name],
      );
    const cardText = () => session.execute(`return ${packCard('Malayalam')}.innerText`);

    await clickInCard('Download');
    await session.waitUntil(`return ${packCard('Malayalam')}.innerText.includes('Try again')`, 'the failed download');
    assert.match(await cardText(), /Download failed\s+GitHub API error: 500\s+Try again/);

    await clickInCard('Try again');
    await session.waitUntil(`return ${packCard('Malayalam')}.innerText.includes('2 songs in library')`, 'the pack');
    await waitForToast(session, 'Malayalam songs added');

    await session.execute(`location.hash = '#/presenter'`);
    await openSongsTab(session);
    await waitFor(async () => (await songTitles(session)).includes('Morning Hymn'), 'the pack songs in the library');
  } finally {
    await session.close();
  }
});
