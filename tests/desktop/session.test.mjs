// The signed-in session in the desktop app, against the real local account service: it survives a
// restart through the system keyring, and the refresh token never reaches local storage.
import { before, test } from 'node:test';
import assert from 'node:assert/strict';
import { resolve } from 'node:path';
import { register, signInThroughForm, startAccountService } from './kovalin.mjs';
import { Session, displayForTests, startDriver, temporaryDataHome } from './webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const account = { email: 'phoebe@example.org', password: 'Cenchreae-Deacon-1', displayName: 'Phoebe' };
const desktop = displayForTests();
let driver;

before(async () => {
  await desktop.ready();
  const service = await startAccountService();
  desktop.stopAfterwards(service.stop);
  await register(service, account);
  driver = await startDriver(desktop.display, { XDG_DATA_HOME: temporaryDataHome(), ...service.appEnvironment });
  desktop.stopAfterwards(driver.stop);
});

const launch = () => Session.open(driver.base, binary);

const storedKeys = (session) => session.execute('return Object.keys(localStorage).sort()');

test('a signed-in user is still signed in after a restart, with the token only in the keyring', async () => {
  let session = await launch();
  try {
    await signInThroughForm(session, account);
    const keys = await storedKeys(session);
    assert.ok(keys.includes('kovalin:session'), `session marker in ${keys}`);
    assert.ok(!keys.includes('kovalin:rt'), 'the refresh token is not in local storage');
  } finally {
    await session.close();
  }

  session = await launch();
  try {
    // The shell shows the signed-in user only once the session is restored.
    await session.waitUntil(
      'return !location.hash.startsWith("#/login") && document.body.innerText.includes("Phoebe")',
      'the restored session in the shell',
    );
    const name = await session.execute(
      `return JSON.parse(localStorage.getItem('kovalin:offline-user'))?.user?.displayName`,
    );
    assert.equal(name, 'Phoebe');
    assert.ok(!(await storedKeys(session)).includes('kovalin:rt'));
  } finally {
    await session.close();
  }
});
