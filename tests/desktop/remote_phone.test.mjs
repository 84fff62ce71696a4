// Remote control from a phone against the real app's server on loopback: pairing with a wrong and
// a right code, Next / Previous / Blank steering the operator's presentation, forgetting the device
// in the settings locking the phone out at once, the limit on wrong codes, and nothing listening
// while remote control is off.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { connect } from 'node:net';
import { resolve } from 'node:path';
import {
  invokeCommand,
  launchAsOfflineMember,
  pageStore,
  register,
  signInThroughForm,
  startAccountService,
  unreachableServiceEnvironment,
} from './kovalin.mjs';
import { enterCode, startPhones } from './phone.mjs';
import { Session, displayForTests, freePort, startDriver, temporaryDataHome, waitFor } from './webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const desktop = displayForTests();

const SLIDES = ['Morning has broken', 'Praise with elation', 'Sweet the rain'].map((text, index) => ({
  source: 'song',
  verseRef: `remote-test-${index}`,
  text,
  songTitle: 'Morning hymn',
  sectionLabel: `Verse ${index + 1}`,
}));

// Whether anything accepts a connection on the loopback port.
const listening = (port) =>
  new Promise((done) => {
    const socket = connect({ host: '127.0.0.1', port });
    socket.once('connect', () => {
      socket.destroy();
      done(true);
    });
    socket.once('error', () => done(false));
  });

async function command(session, name, args) {
  const reply = await invokeCommand(session, name, args);
  assert.equal(reply.ok, true, `${name}: ${JSON.stringify(reply)}`);
  return reply.value;
}

const presenterState = (session) =>
  session.execute(
    `const presenter = ${pageStore('presenter')};
     return { index: presenter.session.currentIndex, blanked: presenter.isBlanked };`,
  );

async function expectPresenter(session, expected, what) {
  await waitFor(async () => {
    const state = await presenterState(session);
    return state.index === expected.index && state.blanked === expected.blanked;
  }, what);
}

const phoneNotice = (page) => page.getByTestId('pair-notice').textContent();

test('a phone pairs with the code, steers the presentation, and is locked out once forgotten', async () => {
  // Settings are for a signed-in operator, so the app signs in to the local account service.
  const service = await startAccountService();
  desktop.stopAfterwards(service.stop);
  const operator = { email: 'tychicus@example.org', password: 'Faithful-Minister-7', displayName: 'Tychicus' };
  await register(service, operator);
  const driver = await startDriver(desktop.display, { XDG_DATA_HOME: temporaryDataHome(), ...service.appEnvironment });
  desktop.stopAfterwards(driver.stop);
  const phones = await startPhones();
  desktop.stopAfterwards(phones.close);
  const session = await Session.open(driver.base, binary);
  desktop.stopAfterwards(() => session.close());
  await signInThroughForm(session, operator);
  await session.execute(`location.hash = '#/settings?section=presenter-prefs'`);
  await session.waitUntil(`return !!document.querySelector('[data-testid="remote-control"]')`, 'the remote control card');

  const port = await freePort();
  assert.equal(await listening(port), false, 'nothing listens before remote control is on');
  await command(session, 'set_remote_control', { enabled: true, port });
  const settings = await command(session, 'get_remote_control');
  assert.equal(settings.listening, true, JSON.stringify(settings));
  assert.match(settings.pairingCode, /^\d{6}$/);
  // The card follows the switch turned on behind its back once it reads the settings again.
  await session.execute(`${pageStore('remoteControl')}.load()`);
  await session.waitUntil(
    `return document.querySelector('[data-testid="pairing-code"]')?.textContent.replace(/\\s/g, '') === arguments[0]`,
    'the pairing code in the settings',
    [settings.pairingCode],
  );
  await session.execute(`${pageStore('presenter')}.loadSlides(arguments[0])`, [SLIDES]);

  const address = `http://127.0.0.1:${port}/`;
  const phone = await phones.phone();
  await phone.goto(address);
  const wrong = settings.pairingCode === '000000' ? '111111' : '000000';
  await enterCode(phone, wrong);
  await waitFor(async () => (await phoneNotice(phone).catch(() => '')) === 'That code is not right.', 'the wrong code refused');

  await enterCode(phone, settings.pairingCode, 'Lydia’s phone');
  await phone.getByTestId('remote-slide-text').filter({ hasText: 'Morning has broken' }).waitFor();
  await session.waitUntil(
    `return [...document.querySelectorAll('[data-testid="remote-device"]')].some((row) => row.textContent.includes('Lydia’s phone'))`,
    'the paired phone listed in the settings',
  );

  // Upright and on its side, nothing spills sideways and every control takes a fingertip.
  for (const viewport of [{ width: 360, height: 740 }, { width: 740, height: 360 }]) {
    await phone.setViewportSize(viewport);
    const layout = await phone.evaluate(() => ({
      overflow: document.documentElement.scrollWidth - window.innerWidth,
      small: [...document.querySelectorAll('button, input')]
        .map((control) => [control.textContent.trim() || control.id, control.getBoundingClientRect()])
        .filter(([, box]) => box.height < 44 || box.width < 44 || box.bottom > window.innerHeight)
        .map(([name, box]) => `${name} ${Math.round(box.width)}x${Math.round(box.height)} at ${Math.round(box.top)}`),
    }));
    assert.deepEqual(layout, { overflow: 0, small: [] }, `${viewport.width} x ${viewport.height}`);
  }

  await phone.getByRole('button', { name: 'Next' }).click();
  await expectPresenter(session, { index: 1, blanked: false }, 'Next from the phone');
  await phone.getByTestId('remote-slide-text').filter({ hasText: 'Praise with elation' }).waitFor();
  await phone.getByRole('button', { name: 'Previous' }).click();
  await expectPresenter(session, { index: 0, blanked: false }, 'Previous from the phone');
  await phone.getByRole('button', { name: 'Blank' }).click();
  await expectPresenter(session, { index: 0, blanked: true }, 'Blank from the phone');
  await phone.getByTestId('remote-blanked').waitFor();
  await phone.getByRole('button', { name: 'Blank' }).click();
  await expectPresenter(session, { index: 0, blanked: false }, 'the screen shown again from the phone');

  // Forgotten in the settings, the phone is back at the code form without touching it.
  await session.execute(
    `[...document.querySelectorAll('[data-testid="remote-device"]')]
       .find((row) => row.textContent.includes('Lydia’s phone'))
       .querySelector('button').click()`,
  );
  await waitFor(
    async () => (await phoneNotice(phone).catch(() => '')) === 'This device was forgotten. Enter the new code.',
    'the forgotten phone back at the code form',
  );
  const refused = await phone.evaluate(() =>
    fetch('/api/v1/next', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' }).then(
      (response) => response.status,
    ),
  );
  assert.equal(refused, 401);
  assert.deepEqual(await presenterState(session), { index: 0, blanked: false });

  // Five wrong codes a minute from one address, counting the one above; then a wait.
  const guesser = await phones.phone();
  await guesser.goto(address);
  for (let attempt = 2; attempt <= 5; attempt += 1) {
    await enterCode(guesser, wrong);
    await waitFor(
      async () => (await guesser.getByTestId('pair-notice').count()) === 1,
      `the answer to wrong code ${attempt}`,
    );
    assert.equal(await phoneNotice(guesser), 'That code is not right.', `wrong code ${attempt}`);
    await guesser.reload();
  }
  // Pairing used the first code up: the wait holds for the code the settings show now, too.
  const { pairingCode } = await command(session, 'get_remote_control');
  await enterCode(guesser, pairingCode);
  await waitFor(async () => /^Too many wrong codes\. Try again in \d+ seconds\.$/.test(await phoneNotice(guesser).catch(() => '')), 'the wait after five wrong codes');
  assert.equal(await guesser.getByTestId('remote-now').count(), 0, 'even the right code waits');

  await command(session, 'set_remote_control', { enabled: false, port });
  await waitFor(async () => !(await listening(port)), 'the server stopped');
});

// A running order made and taken live on the presenter screen, as the operator would.
async function liveService(session, items) {
  const answer = await session.executeAsync(
    `const [items, done] = arguments;
     const services = ${pageStore('services')};
     (async () => {
       await services.create('Sunday 20 December');
       for (const [title, body] of items)
         await services.addItem({ kind: 'text', title, content: { heading: title, body } });
       await services.goLive(services.current.items[0].id);
     })().then(() => done('live'), (error) => done(String(error)));`,
    [items],
  );
  assert.equal(answer, 'live');
}

test('a tap on an item takes it live, and a stage message reaches the stage page', async () => {
  const driver = await startDriver(desktop.display, {
    XDG_DATA_HOME: temporaryDataHome(),
    ...(await unreachableServiceEnvironment()),
  });
  desktop.stopAfterwards(driver.stop);
  const phones = await startPhones();
  desktop.stopAfterwards(phones.close);
  const session = await launchAsOfflineMember(driver.base, binary, '#/presenter');
  desktop.stopAfterwards(() => session.close());
  await session.waitUntil(`return !!${pageStore('services')}`, 'the running order store');
  await liveService(session, [
    ['Welcome', 'Coffee after the service'],
    ['Notices', 'Choir practice at six'],
  ]);

  const port = await freePort();
  await command(session, 'set_remote_control', { enabled: true, port });
  const { pairingCode } = await command(session, 'get_remote_control');
  const phone = await phones.phone();
  await phone.goto(`http://127.0.0.1:${port}/`);
  await enterCode(phone, pairingCode);
  const liveItem = () => phone.locator('[data-testid="remote-item"][aria-current="true"]').textContent();
  await waitFor(async () => /Welcome/.test(await liveItem().catch(() => '')), 'Welcome live on the phone');

  await phone.getByTestId('remote-item').filter({ hasText: 'Notices' }).click();
  await expectPresenter(session, { index: 1, blanked: false }, 'Notices live after the tap');
  await waitFor(async () => /Notices/.test(await liveItem()), 'the live mark moved on the phone');
  await phone.getByTestId('remote-slide-text').filter({ hasText: 'Choir practice at six' }).waitFor();

  await phone.getByLabel('Message to the stage').fill('Two minutes');
  await phone.getByRole('button', { name: 'Send' }).click();
  await session.waitUntil(`return ${pageStore('presenter')}.stageMessage === 'Two minutes'`, 'the stage message in the app');

  // The same device opens the stage screen; it needs no second pairing.
  const stage = await phone.context().newPage();
  await stage.setViewportSize({ width: 1024, height: 768 });
  await stage.goto(`http://127.0.0.1:${port}/stage`);
  const stageView = stage.getByTestId('stage-view');
  await stageView.filter({ hasText: 'Two minutes' }).filter({ hasText: 'Choir practice at six' }).waitFor();

  await phone.getByRole('button', { name: 'Clear' }).click();
  await session.waitUntil(`return ${pageStore('presenter')}.stageMessage === ''`, 'the stage message cleared');
  await waitFor(async () => !(await stageView.textContent()).includes('Two minutes'), 'the message gone from the stage');
});
