// Plan invite links given to the binary, as the desktop's kovalin: handler passes them: a second
// launch with the data home of a running Kovalin hands its link over and ends, and the running
// window shows the plan; a launch with another data home never reaches that window and opens the
// plan in its own, through sign-in.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { resolve } from 'node:path';
import { register, signInThroughForm, startAccountService, submitSignInForm } from './kovalin.mjs';
import { Session, displayForTests, startDriver, temporaryDataHome } from './webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const account = { email: 'lois@example.org', password: 'Timothy-Grandmother-2', displayName: 'Lois' };
const dataHome = temporaryDataHome();
let service;
let plans;
let running;

// Declared before the display's own clean-up, so the app goes before its driver and display.
after(() => running?.close());
const desktop = displayForTests();

async function createPlan(accessToken, title) {
  const response = await fetch(`${service.base}/api/plans`, {
    method: 'POST',
    headers: { authorization: `Bearer ${accessToken}`, 'content-type': 'application/json' },
    body: JSON.stringify({ title }),
  });
  assert.equal(response.status, 201, await response.clone().text());
  const { id } = await response.json();
  return { id, title, link: `kovalin://app/#/plans/${id}` };
}

// The app under WebDriver on `home`, started with `args` after its automation flag.
async function launchOn(home, args = []) {
  const driver = await startDriver(desktop.display, { XDG_DATA_HOME: home, ...service.appEnvironment });
  desktop.stopAfterwards(driver.stop);
  return Session.launch(driver.base, binary, ['--automation', ...args]);
}

const showsPlan = (session, plan) =>
  session.waitUntil(
    'return location.hash === arguments[0] && document.body.innerText.includes(arguments[1])',
    `plan "${plan.title}" on screen`,
    [`#/plans/${plan.id}`, plan.title],
  );

before(async () => {
  service = await startAccountService();
  desktop.stopAfterwards(service.stop);
  const { accessToken } = await register(service, account);
  plans = {
    handedOver: await createPlan(accessToken, 'Psalms in thirty days'),
    elsewhere: await createPlan(accessToken, 'Gospels before Easter'),
  };
  running = await launchOn(dataHome);
  await signInThroughForm(running, account);
});

test('a launch with another data home opens the link in its own window, through sign-in', async () => {
  const routeBefore = await running.execute('return location.hash');
  const other = await launchOn(temporaryDataHome(), [plans.elsewhere.link]);
  try {
    // Nobody is signed in on that data home: the plan waits behind the sign-in screen.
    await other.waitUntil(
      'return location.hash === arguments[0]',
      'the sign-in screen leading to the plan',
      [`#/login?redirect=/plans/${plans.elsewhere.id}`],
    );
    await submitSignInForm(other, account);
    await showsPlan(other, plans.elsewhere);
  } finally {
    await other.close();
  }
  assert.equal(await running.execute('return location.hash'), routeBefore);
});

// A launch that opens a window of its own keeps running: the limit turns that into a failure.
test('a second launch with the same data home hands its link to the running window and ends', { timeout: 120000 }, async () => {
  const second = spawn(binary, [plans.handedOver.link], {
    env: { ...process.env, XDG_DATA_HOME: dataHome, DISPLAY: desktop.display, ...service.appEnvironment },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  desktop.stopAfterwards(() => second.kill());
  let errors = '';
  second.stderr.on('data', (chunk) => (errors += chunk));
  const [status] = await once(second, 'exit');
  assert.equal(status, 0, errors);
  assert.equal(errors, '');
  await showsPlan(running, plans.handedOver);
});
