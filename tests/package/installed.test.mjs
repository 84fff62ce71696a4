// The installed Debian package as a user meets it (tests/package/run.sh installs it first):
// /usr/bin/kovalin with a fresh home imports the offline Bibles, starts its local account service
// and reaches the sign-in screen; a kovalin: link opened through xdg-open reaches that window.
import { before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { displayForTests } from '../desktop/webdriver.mjs';
import { freshUser, offlineBibles, openToSignIn } from './installedApp.mjs';

const launcher = process.env.KOVALIN_INSTALLED_LAUNCHER ?? '/usr/bin/kovalin';
const desktop = displayForTests();
let user;
let session;

before(async () => {
  await desktop.ready();
  user = await freshUser();
  const started = process.hrtime.bigint();
  session = await openToSignIn(desktop.display, launcher, user, desktop.stopAfterwards);
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  console.log(`Fresh install to the sign-in screen (Bible import included): ${seconds.toFixed(1)} s`);
});

test('a fresh home reaches the sign-in screen with both offline Bibles and the local service', async () => {
  const bibles = offlineBibles(user);
  assert.deepEqual(Object.keys(bibles).sort(), ['KJV', 'WEB']);
  for (const [translation, verses] of Object.entries(bibles)) assert.ok(verses > 31000, `${translation}: ${verses}`);
  const health = await fetch(`${user.serviceBase}/health`);
  assert.equal(health.status, 200, 'the bundled service runs on the installed Node');
});

test('a kovalin: link opened through xdg-open goes to the running window', async () => {
  const plan = randomUUID();
  execFileSync('xdg-open', [`kovalin://app/#/plans/${plan}`], {
    env: { ...process.env, ...user.env, DISPLAY: desktop.display },
    stdio: 'inherit',
    timeout: 60000,
  });
  await session.waitUntil(
    'return decodeURIComponent(location.href).includes(arguments[0])',
    'the plan link in the running window',
    [`/plans/${plan}`],
  );
});
