// Song import in the real app: the desktop binary under Xvfb imports a generated folder of 1,000
// OpenLyrics files, and then one of 1,000 ChordPro files, the way the import dialog does it: the
// host's chooser (answered by KOVALIN_FILE_CHOICES) reads the folder, the page parses every file
// and saves the songs in the database. Each format is imported into a fresh data folder, three
// times; prints total time and songs per second with the spread. Then, with 5,000 songs in the
// library, the song list's search per keystroke: from the input event to the list's DOM updated
// and laid out, for each keystroke of a few queries typed one letter at a time.
// Prints figures; never fails on a slow machine.
import { mkdtempSync, writeFileSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { makeSongFiles } from './fixtures/make-song-files.mjs';
import { launchAsOfflineMember, pageStore, unreachableServiceEnvironment } from '../tests/desktop/kovalin.mjs';
import { startDisplay, startDriver, temporaryDataHome } from '../tests/desktop/webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const RUNS = 3;
const FILES_PER_FORMAT = 1000;
const SEARCH_LIBRARY_SIZE = 5000;
const QUERIES = ['grace morning', 'writer 42', '1000123', 'shepherd of peace'];
const SONGS = pageStore('songs');

const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.floor(q * (values.length - 1) + 0.5)];
const spread = (values) => `median ${quantile(values, 0.5).toFixed(0)}, min ${Math.min(...values).toFixed(0)}, max ${Math.max(...values).toFixed(0)}`;

// The page's import of the folder the chooser answers, as the import dialog runs it.
const IMPORT_FOLDER = `
  const done = arguments[0];
  const songs = ${SONGS};
  const started = performance.now();
  songs.library.chooseFiles(true)
    .then((chosen) => songs.importSongFiles(chosen.files, { progress: () => {}, pause: () => Promise.resolve() }))
    .then((report) => done({
      ms: performance.now() - started,
      imported: report.imported.length,
      skipped: report.alreadyPresent.length,
      refused: report.refused.slice(0, 3),
    }), (error) => done({ error: String(error) }));`;

// Types `query` into the song list's search one letter at a time; answers each keystroke's time
// from the input event to the list updated and laid out (Vue patches the list in a microtask, so
// the next task sees it done).
const TYPE_QUERY = `
  const [query, done] = arguments;
  const input = document.querySelector('.songs-panel input');
  const list = document.querySelector('[data-testid="song-list"]');
  const nextTask = () => new Promise((resolve) => { const channel = new MessageChannel(); channel.port1.onmessage = resolve; channel.port2.postMessage(0); });
  (async () => {
    const times = [];
    for (let length = 1; length <= query.length; length += 1) {
      const started = performance.now();
      input.value = query.slice(0, length);
      input.dispatchEvent(new Event('input', { bubbles: true }));
      await nextTask();
      void list.offsetHeight;
      times.push(performance.now() - started);
    }
    input.value = '';
    input.dispatchEvent(new Event('input', { bubbles: true }));
    done(times);
  })();`;

function answerChooserWith(folder) {
  const home = mkdtempSync(join(tmpdir(), 'kovalin-chooser-'));
  const script = join(home, 'choices');
  writeFileSync(script, `${folder}\n`);
  return {
    script,
    answer: (next) => writeFileSync(script, `${next}\n`),
    remove: () => rm(home, { recursive: true, force: true }),
  };
}

async function launchApp(display, chooserScript) {
  const driver = await startDriver(display, {
    XDG_DATA_HOME: temporaryDataHome(),
    KOVALIN_FILE_CHOICES: chooserScript,
    ...(await unreachableServiceEnvironment()),
  });
  const session = await launchAsOfflineMember(driver.base, binary, '#/presenter');
  await session.waitUntil(`return !!${SONGS}`, 'the songs store');
  await session.executeAsync(`const done = arguments[0]; ${SONGS}.ready.then(() => done(true));`);
  return {
    session,
    stop: async () => {
      await session.close();
      driver.stop();
    },
  };
}

async function importFolder(session, folder, chooser) {
  chooser.answer(folder);
  const result = await session.executeAsync(IMPORT_FOLDER);
  if (result.error) throw new Error(`import failed: ${result.error}`);
  return result;
}

async function benchImport(display, folder, format) {
  const chooser = answerChooserWith(folder);
  const times = [];
  for (let run = 0; run < RUNS; run += 1) {
    const app = await launchApp(display, chooser.script);
    try {
      const result = await importFolder(app.session, folder, chooser);
      if (result.imported !== FILES_PER_FORMAT)
        throw new Error(`${format}: imported ${result.imported} of ${FILES_PER_FORMAT}: ${JSON.stringify(result)}`);
      times.push(result.ms);
    } finally {
      await app.stop();
    }
  }
  await chooser.remove();
  const rates = times.map((ms) => (FILES_PER_FORMAT * 1000) / ms);
  console.log(`import ${FILES_PER_FORMAT} ${format} files: total ms ${spread(times)}; songs/s ${spread(rates)}`);
}

async function benchSearch(display) {
  const folder = await makeSongFiles(SEARCH_LIBRARY_SIZE / 2);
  const chooser = answerChooserWith(folder);
  const app = await launchApp(display, chooser.script);
  try {
    const { imported } = await importFolder(app.session, folder, chooser);
    const total = await app.session.execute(`return ${SONGS}.allSongs.length`);
    await app.session.execute(
      `[...document.querySelectorAll('[role="tab"], button')].find((b) => b.textContent.trim() === 'Songs').click()`,
    );
    await app.session.waitUntil(`return !!document.querySelector('.songs-panel input')`, 'the song list');
    const keystrokes = [];
    for (let run = 0; run < RUNS; run += 1)
      for (const query of QUERIES) keystrokes.push(...(await app.session.executeAsync(TYPE_QUERY, [query])));
    console.log(
      `search per keystroke over ${total} songs (${imported} imported), ${keystrokes.length} keystrokes: ` +
        `median ${quantile(keystrokes, 0.5).toFixed(2)} ms, p95 ${quantile(keystrokes, 0.95).toFixed(2)} ms, ` +
        `max ${Math.max(...keystrokes).toFixed(2)} ms`,
    );
  } finally {
    await app.stop();
    await chooser.remove();
    await rm(folder, { recursive: true, force: true });
  }
}

const { display, stop } = await startDisplay();
const folder = await makeSongFiles(FILES_PER_FORMAT);
try {
  await benchImport(display, join(folder, 'openlyrics'), 'OpenLyrics');
  await benchImport(display, join(folder, 'chordpro'), 'ChordPro');
  await benchSearch(display);
} finally {
  await rm(folder, { recursive: true, force: true });
  stop();
}
