// Following the live verse across two running Kovalins with their own data, through the real
// account service and its hub: A, the plan's owner, presents John 3 for the plan; B, a member,
// turns on "Follow the presenter" in the Bible reader and is moved to each verse A steps to.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { resolve } from 'node:path';
import { callService, pageStore, register, signInThroughForm, startAccountService } from './kovalin.mjs';
import { Session, displayForTests, startDriver, temporaryDataHome } from './webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const owner = { email: 'paul@example.org', password: 'Tarsus-Tentmaker-5', displayName: 'Paul' };
const member = { email: 'timothy@example.org', password: 'Lystra-Disciple-16', displayName: 'Timothy' };
let service;
let planId;
const apps = [];

after(() => Promise.all(apps.map((app) => app.close())));
const desktop = displayForTests();

const call = (method, path, token, body) => callService(service, method, path, token, body);

// A Kovalin with a data home of its own, signed in as `account`.
async function launchSignedIn(account) {
  const driver = await startDriver(desktop.display, { XDG_DATA_HOME: temporaryDataHome(), ...service.appEnvironment });
  desktop.stopAfterwards(driver.stop);
  const app = await Session.launch(driver.base, binary);
  apps.push(app);
  await signInThroughForm(app, account);
  return app;
}

before(async () => {
  service = await startAccountService();
  desktop.stopAfterwards(service.stop);
  const ownerSession = await register(service, owner);
  const memberSession = await register(service, member);
  const plan = await call('POST', '/api/plans', ownerSession.accessToken, { title: 'Night visit', isPublic: true });
  await call('POST', `/api/plans/${plan.id}/days`, ownerSession.accessToken, {
    dayNumber: 1,
    title: 'Born again',
    verseRefs: ['JHN.3.1'],
  });
  await call('POST', `/api/plans/${plan.id}/publish`, ownerSession.accessToken);
  await call('POST', `/api/plans/${plan.id}/join`, memberSession.accessToken);
  planId = plan.id;
});

// John 3:1-21 as the presenter's scripture slides, for the plan.
const PRESENT_JOHN_3 = `
  const slides = Array.from({ length: 21 }, (_, i) => ({
    source: 'scripture', verseRef: 'JHN.3.' + (i + 1), text: 'Verse ' + (i + 1),
    book: 'JHN', chapter: 3, verse: i + 1,
  }));
  ${pageStore('presenter')}.loadSlides(slides, arguments[0]);`;

const readerAt = (app) =>
  app.execute(`const bible = ${pageStore('bible')};
    return [bible.selectedBook, bible.selectedChapter, bible.selectedVerse].join(' ');`);

test("a member's reader follows the verse the plan's presenter steps to", { timeout: 240000 }, async () => {
  const presenterApp = await launchSignedIn(owner);
  const readerApp = await launchSignedIn(member);

  await readerApp.execute('location.hash = "#/bible"');
  await readerApp.waitUntil(
    'return [...document.querySelectorAll("label")].some((label) => label.textContent.trim() === "Follow the presenter")',
    'the follow switch',
  );
  await readerApp.click('.bible-follow button[role=switch]');
  await readerApp.waitUntil('return document.querySelector(".bible-follow button[role=switch]").getAttribute("aria-checked") === "true"', 'following');

  await presenterApp.waitUntil(`return !!${pageStore('presenter')}`, 'the presenter store');
  await presenterApp.execute(PRESENT_JOHN_3, [planId]);
  // B's hub join may still be on its way: A steps until B shows a verse of John 3.
  let step = 0;
  for (; step < 20; step += 1) {
    await presenterApp.execute(`${pageStore('presenter')}.goTo(arguments[0])`, [step]);
    await new Promise((done) => setTimeout(done, 500));
    if ((await readerApp.execute(`return ${pageStore('bible')}.selectedChapter`)) === 3) break;
  }
  assert.ok(step < 20, 'the reader never moved to John 3');

  await presenterApp.execute(`${pageStore('presenter')}.goTo(15)`);
  await readerApp.waitUntil(
    `const bible = ${pageStore('bible')};
     return bible.selectedBook === 'JHN' && bible.selectedChapter === 3 && bible.selectedVerse === 16;`,
    'John 3:16 in the reader',
  );
  await readerApp.waitUntil(
    'return document.querySelector(".bible-verse--selected")?.textContent.includes("16")',
    'verse 16 marked on the page',
  );
  assert.equal(await readerAt(readerApp), 'JHN 3 16');
});
