// An installed Kovalin as a user starts it: its launcher (from the Debian package or the
// self-updating folder) under WebKitWebDriver, with a home of its own and its local account
// service on a free port.
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Session, freePort, sqlite, startDriver } from '../desktop/webdriver.mjs';

// A home no Kovalin has seen, and the environment a desktop session gives an app there.
export async function freshUser() {
  const home = mkdtempSync(join(tmpdir(), 'kovalin-home-'));
  const port = await freePort();
  const env = {
    HOME: home,
    XDG_DATA_HOME: join(home, '.local', 'share'),
    XDG_CONFIG_HOME: join(home, '.config'),
    KOVALIN_ACCOUNT_PORT: String(port),
    KOVALIN_API_BASE_URL: '',
  };
  return {
    home,
    env,
    serviceBase: `http://127.0.0.1:${port}`,
    dataDir: join(home, '.local', 'share', 'app.kovalin.desktop'),
  };
}

// Starts `launcher` for `user` and waits for the sign-in screen; `stopAfterwards` takes what to stop.
export async function openToSignIn(display, launcher, user, stopAfterwards) {
  const driver = await startDriver(display, user.env);
  stopAfterwards(driver.stop);
  const session = await Session.launch(driver.base, launcher);
  stopAfterwards(() => session.close());
  await session.waitUntil(
    'return location.hash.startsWith("#/login") && !!document.querySelector("input[type=password]")',
    'the sign-in screen',
    [],
    120000,
  );
  return session;
}

// Verses per translation in the user's database, e.g. { KJV: 31102, WEB: 31098 }.
export function offlineBibles(user) {
  const rows = sqlite(
    join(user.dataDir, 'kovalin_local.db'),
    'SELECT translation, COUNT(*) FROM verses GROUP BY translation',
  );
  return Object.fromEntries(
    rows
      .trim()
      .split('\n')
      .filter(Boolean)
      .map((row) => [row.split('|')[0], Number(row.split('|')[1])]),
  );
}
