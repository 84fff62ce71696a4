// Songs a church brings along: a folder of song files imported through the import dialog of the
// presenter screen (the host's chooser reads the folder), then a two-language song from it live
// on the second monitor with both languages on one slide, and a song's chords kept off the display.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { invokeCommand, launchAsOfflineMember, pageStore } from '../kovalin.mjs';
import { twoMonitorRig } from './rig.mjs';
import { waitFor } from '../webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
// Small song files written for the tests, one per format and refusal.
const songFolder = resolve('ui/tests/fixtures/songs');
const chooserHome = mkdtempSync(join(tmpdir(), 'kovalin-song-chooser-'));
const chooserAnswers = join(chooserHome, 'choices');
writeFileSync(chooserAnswers, `${songFolder}\n`);
after(() => rmSync(chooserHome, { recursive: true, force: true }));

const rig = twoMonitorRig({ env: { KOVALIN_FILE_CHOICES: chooserAnswers } });

const clickText = (session, selector, text) =>
  session.execute(
    `const target = [...document.querySelectorAll(arguments[0])].find((node) => node.textContent.trim() === arguments[1]);
     target?.click();
     return !!target;`,
    [selector, text],
  );

const reportSection = (session, testId) =>
  session.execute(
    `return [...document.querySelectorAll('[data-testid="' + arguments[0] + '"] li')].map((row) => row.textContent.trim());`,
    [testId],
  );

// Each imported song, by title, into one service; the first item goes live.
async function goLiveWith(session, titles, second) {
  const failure = await session.executeAsync(
    `const [titles, second, done] = arguments;
     const songs = ${pageStore('songs')};
     const services = ${pageStore('services')};
     (async () => {
       await services.create('Harvest evening');
       for (const title of titles) {
         const song = songs.allSongs.find((candidate) => candidate.title === title);
         if (!song) throw new Error('not in the library: ' + title);
         // The sung order is kept as section indexes; a running-order item names sections by label.
         const sung = song.order ?? song.sections.map((_, index) => index);
         const order = sung.map((index) => song.sections[index].label);
         const content = { songId: song.id, title: song.title, sections: song.sections, order, second };
         await services.addItem({ kind: 'song', title: song.title, content });
       }
       await services.goLive(services.current.items[0].id);
     })().then(() => done(null), (error) => done(String(error)));`,
    [titles, second],
  );
  assert.equal(failure, null);
}

// The display's text once no fade runs, from the display window's own DOM.
async function displayShows(session, displayHandle, mainHandle, expected, what) {
  await session.switchToWindow(displayHandle);
  let shown = null;
  try {
    await waitFor(async () => {
      shown = await session.execute(
        `const root = document.getElementById('presenter-display-root');
         return !root || root.querySelector('[class*="presenter-fade-"]') ? null : root.textContent;`,
      );
      return expected.every((text) => shown?.includes(text));
    }, what).catch((failure) => {
      throw new Error(`${failure.message}; the display shows ${JSON.stringify(shown)}`);
    });
    return shown;
  } finally {
    await session.switchToWindow(mainHandle);
  }
}

test('a folder of song files is imported with a report, and a two-language song shows both on the display', async () => {
  const session = await launchAsOfflineMember(rig.driver.base, binary, '#/presenter');
  try {
    await session.waitUntil(`return !!document.querySelector('[role="tab"]') && !!(${pageStore('songs')})`, 'the presenter');
    const mainHandle = await session.windowHandle();
    assert.ok(await clickText(session, '[role="tab"]', 'Songs'), 'the Songs tab');
    await session.waitUntil(`return [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Import songs')`, 'the song list');
    assert.ok(await clickText(session, 'button', 'Import songs'), 'the Import songs button');
    assert.ok(await clickText(session, 'button', 'Choose a folder'), 'the Choose a folder button');
    await session.waitUntil(`return !!document.querySelector('[data-testid="song-import-report"]')`, 'the import report');

    const imported = await reportSection(session, 'song-import-imported');
    const refused = await reportSection(session, 'song-import-refused');
    assert.ok(imported.some((row) => row.includes('openlyrics-two-languages.xml') && row.includes('Nanni Nanni')), JSON.stringify(imported));
    assert.ok(imported.some((row) => row.includes('river.cho') && row.includes('River of Peace')), JSON.stringify(imported));
    assert.ok(refused.some((row) => row.includes('broken.xml') && row.includes('Not valid XML')), JSON.stringify(refused));
    assert.ok(refused.some((row) => row.includes('binary.dat')), JSON.stringify(refused));
    // Imported songs are in the app's database, not only on the page.
    const stored = await invokeCommand(session, 'list_songs');
    assert.equal(stored.ok, true, JSON.stringify(stored));
    assert.deepEqual(
      ['Nanni Nanni', 'River of Peace'].filter((title) => stored.value.some((song) => song.title === title)),
      ['Nanni Nanni', 'River of Peace'],
    );
    assert.ok(await clickText(session, 'button', 'Done'), 'the Done button');

    await goLiveWith(session, ['Nanni Nanni', 'River of Peace'], { source: 'own' });
    assert.ok(await clickText(session, 'button', 'Open display'), 'the Open display button');
    await waitFor(() => rig.windows.named('Kovalin Presenter').length === 1, 'the display X window');
    const displayHandle = await session.otherWindowHandle(mainHandle);

    await displayShows(session, displayHandle, mainHandle, ['നന്ദി നന്ദി', 'Thank you, thank you'], 'both languages on the first slide');
    const secondItem = await session.executeAsync(
      `const done = arguments[0];
       const services = ${pageStore('services')};
       services.goLive(services.current.items[1].id).then(() => done(null), (error) => done(String(error)));`,
    );
    assert.equal(secondItem, null);
    const river = await displayShows(session, displayHandle, mainHandle, ['Peace like a river'], 'the ChordPro song');
    assert.doesNotMatch(river, /\[[A-G]/, 'no chord marks on the display');
  } finally {
    await session.close();
  }
});
