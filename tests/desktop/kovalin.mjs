// Kovalin-specific steps shared by the desktop tests and benchmarks: the local account service on
// the UI's default address, and signing in the way a user would.
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { temporaryDataHome } from './webdriver.mjs';

const serviceMain = resolve(process.env.KOVALIN_ACCOUNT_SERVICE ?? 'services/account/dist/src/main.js');
export const serviceBase = 'http://127.0.0.1:5757';

// The UI is built against 127.0.0.1:5757, so the service must take that port.
export async function startAccountService(extraEnv = {}) {
  const child = spawn(process.execPath, [serviceMain], {
    env: {
      PATH: process.env.PATH,
      KOVALIN_ACCOUNT_PORT: '5757',
      KOVALIN_ACCOUNT_DATA_DIR: temporaryDataHome(),
      ...extraEnv,
    },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  await new Promise((done, fail) => {
    child.once('exit', (code) => fail(new Error(`account service exited with ${code} (is port 5757 taken?)`)));
    createInterface({ input: child.stdout }).on('line', (line) => line.includes('listening') && done());
  });
  return { stop: () => child.kill() };
}

export async function register(account) {
  const response = await fetch(`${serviceBase}/api/auth/register`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(account),
  });
  if (!response.ok) throw new Error(`registration failed: ${response.status} ${await response.text()}`);
}

// A member who signed in on an earlier run, as the app leaves it for offline use.
export async function rememberOfflineMember(session, user) {
  await session.execute(
    `localStorage.setItem('kovalin:session', '1');
     localStorage.setItem('kovalin:offline-user',
       JSON.stringify({ schemaVersion: 1, cachedAt: '2026-12-01T09:00:00Z', user: arguments[0] }));`,
    [user],
  );
}

export async function signInThroughForm(session, { email, password }) {
  await session.execute(`location.hash = '#/login'`);
  await session.waitUntil('return !!document.querySelector("input[type=password]")', 'the sign-in form');
  await session.execute(
    `const set = (selector, value) => {
       const field = document.querySelector(selector);
       field.value = value;
       field.dispatchEvent(new Event('input', { bubbles: true }));
     };
     set('input[type=email]', arguments[0]);
     set('input[type=password]', arguments[1]);
     document.querySelector('form.auth-form button[type=submit]').click();`,
    [email, password],
  );
  await session.waitUntil('return !location.hash.startsWith("#/login")', 'the signed-in shell');
}
