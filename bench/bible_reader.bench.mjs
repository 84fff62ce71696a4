// The Bible reader in the desktop app: chapter choice to verses rendered (median over 50
// chapters), and reference-search latency for 5 typical queries, first from the local database,
// then through the web path (an empty local database; the passage API of the local account
// service on a free port serving the same offline texts).
import { execFileSync } from 'node:child_process';
import { join, resolve } from 'node:path';
import {
  register,
  reopenAsOfflineMember,
  signInThroughForm,
  startAccountService,
  unreachableServiceEnvironment,
} from '../tests/desktop/kovalin.mjs';
import { Session, startDisplay, startDriver, temporaryDataHome } from '../tests/desktop/webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const importer = resolve('build/tools/bible_import/kovalin-bible-import');
const queries = ['John 3:16', 'Psalm 23', 'Romans 8:28', 'Genesis 1:1', '1 John 4:8'];
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const member = {
  id: '5c1e2d3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f',
  email: 'bench@example.org',
  displayName: 'Bench',
  role: 'Member',
  churchId: null,
  isEmailVerified: true,
  isActive: true,
  createdAt: '2026-01-01T00:00:00.000Z',
};

const account = { email: 'reader@example.org', password: 'Bench-Reader-42', displayName: 'Reader' };

// Offline (no service): a member signed in earlier. Online: a real sign-in through the form.
async function openReader(driverBase, online) {
  const session = await Session.open(driverBase, binary);
  if (online) {
    await signInThroughForm(session, account);
    await session.execute(`location.hash = '#/bible'`);
  } else {
    await reopenAsOfflineMember(session, member, '#/bible');
  }
  await session.waitUntil('return document.querySelectorAll(".bible-verse").length > 0', 'verses');
  return session;
}

// Runs in the page: clicks "Next chapter" then "Previous chapter" (the reader stays inside one
// book) and waits for the new chapter's verses each time.
const chapterScript = `
  const [count, done] = arguments;
  const title = () => document.querySelector('.bible-chapter-bar__title')?.textContent;
  const button = (i) =>
    document.querySelector(i < count / 2 ? 'button[aria-label="Next chapter"]' : 'button[aria-label="Previous chapter"]');
  const frame = () => new Promise((resume) => setTimeout(resume, 1));
  (async () => {
    const samples = [];
    for (let i = 0; i < count; i += 1) {
      while (button(i).disabled) await frame();
      const before = title();
      const start = performance.now();
      button(i).click();
      while (title() === before || !document.querySelector('.bible-verse')) await frame();
      samples.push(performance.now() - start);
    }
    done(samples);
  })();`;

// Runs in the page: types a query and waits for its results (the panel's 250 ms debounce included).
const searchScript = `
  const [query, done] = arguments;
  const frame = () => new Promise((next) => setTimeout(next, 1));
  (async () => {
    if (!document.querySelector('input[placeholder^="Try John 3:16"]'))
      document.querySelector('button[aria-label="Search Bible"]').click();
    while (!document.querySelector('input[placeholder^="Try John 3:16"]')) await frame();
    const field = document.querySelector('input[placeholder^="Try John 3:16"]');
    field.value = '';
    field.dispatchEvent(new Event('input', { bubbles: true }));
    while (document.querySelector('.bible-search__result')) await frame();
    const start = performance.now();
    field.value = query;
    field.dispatchEvent(new Event('input', { bubbles: true }));
    while (!document.querySelector('.bible-search__result')) await frame();
    done(performance.now() - start);
  })();`;

// `serviceEnvironment` points the app at a running service (online) or at an address nobody answers.
async function measure(label, dataHome, display, online, serviceEnvironment) {
  const driver = await startDriver(display, { XDG_DATA_HOME: dataHome, ...serviceEnvironment });
  const session = await openReader(driver.base, online);
  try {
    const chapters = await session.executeAsync(chapterScript, [50]);
    console.log(`${label}: chapter choice to verses rendered, median ${median(chapters).toFixed(1)} ms over 50 chapters`);
    for (const query of queries) {
      const times = [];
      for (let run = 0; run < 5; run += 1) times.push(await session.executeAsync(searchScript, [query]));
      console.log(`${label}: search "${query}" median ${median(times).toFixed(1)} ms (5 runs, 250 ms debounce included)`);
    }
  } finally {
    await session.close();
    driver.stop();
  }
}

const local = temporaryDataHome();
const localDatabase = join(local, 'app.kovalin.desktop', 'kovalin_local.db');
execFileSync(importer, ['--database', localDatabase], { stdio: 'ignore' });
const display = await startDisplay();
try {
  await measure('local database', local, display.display, false, await unreachableServiceEnvironment());
  const service = await startAccountService({ KOVALIN_BIBLE_DB: localDatabase });
  try {
    await register(service, account);
    await measure('web path', temporaryDataHome(), display.display, true, service.appEnvironment);
  } finally {
    service.stop();
  }
} finally {
  display.stop();
}
