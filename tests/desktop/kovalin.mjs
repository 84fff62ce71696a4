// Kovalin-specific steps shared by the desktop tests and benchmarks: the local account service on
// a free loopback port, and signing in the way a user would.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { Session, freePort, startDriver, temporaryDataHome } from './webdriver.mjs';

const serviceMain = resolve(process.env.KOVALIN_ACCOUNT_SERVICE ?? 'services/account/dist/src/main.js');

// The environment that points the app at the service at `base` instead of its built-in address.
// An expression, evaluated in a page of the app, for its Pinia store `id`; undefined until the app
// has mounted, which waits for start-up work such as moving pictures into the media store.
export const pageStore = (id) =>
  `document.querySelector('#app')?.__vue_app__?.config.globalProperties.$pinia._s.get('${id}')`;

export function serviceEnvironment(base) {
  return { KOVALIN_API_BASE_URL: base, KOVALIN_BIBLE_API_BASE_URL: `${base}/bible` };
}

// The environment that takes song packs from the stand-in repository host of the service at `base`.
export function songPackEnvironment(base, repository = 'kovalin/song-packs') {
  return {
    KOVALIN_SONG_PACK_API_BASE_URL: `${base}/songpacks/api`,
    KOVALIN_SONG_PACK_RAW_BASE_URL: `${base}/songpacks/raw`,
    KOVALIN_SONG_PACK_REPOSITORY: repository,
  };
}

// An address where nothing listens, for runs that must find every service unreachable.
export async function unreachableServiceEnvironment() {
  return serviceEnvironment(`http://127.0.0.1:${await freePort()}`);
}

// Starts the service on a free port; `appEnvironment` is what the app needs to reach it.
export async function startAccountService(extraEnv = {}) {
  const child = spawn(process.execPath, [serviceMain], {
    env: {
      PATH: process.env.PATH,
      KOVALIN_ACCOUNT_HOST: '127.0.0.1',
      KOVALIN_ACCOUNT_PORT: '0',
      KOVALIN_ACCOUNT_DATA_DIR: temporaryDataHome(),
      // The accounts these tests register are members.
      KOVALIN_FIRST_ACCOUNT_ADMIN: '0',
      ...extraEnv,
    },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const base = await new Promise((done, fail) => {
    child.once('exit', (code) => fail(new Error(`account service exited with ${code} before listening`)));
    createInterface({ input: child.stdout }).on('line', (line) => {
      const address = /listening on (http:\/\/\S+)/.exec(line)?.[1];
      if (address) done(address);
    });
  });
  return { base, appEnvironment: serviceEnvironment(base), stop: () => child.kill() };
}

// One JSON request to the account service as `token`; answers the parsed body (null when empty).
export async function callService(service, method, path, token, body) {
  const response = await fetch(`${service.base}${path}`, {
    method,
    headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  assert.ok(response.ok, `${method} ${path}: ${response.status} ${await response.clone().text()}`);
  const text = await response.text();
  return text ? JSON.parse(text) : null;
}

// Registers the account; answers the session the service started for it ({ accessToken, ... }).
export async function register(service, account) {
  const response = await fetch(`${service.base}/api/auth/register`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(account),
  });
  if (!response.ok) throw new Error(`registration failed: ${response.status} ${await response.text()}`);
  return response.json();
}

// A member who signed in on an earlier run, as the app caches them for offline use.
export const offlineMember = {
  id: '0b7d3c52-6f1e-4a8b-9c3d-2e4f5a6b7c8d',
  email: 'lydia@example.org',
  displayName: 'Lydia',
  role: 'Member',
  churchId: null,
  isEmailVerified: true,
  isActive: true,
  createdAt: '2026-02-01T08:00:00.000Z',
};

// Reloads the app at `hash` as a member who signed in on an earlier run, with the storage the app
// leaves for offline use. The address is replaced without a hashchange, so the running page never
// routes (and restores, or clears, a session) before the reload.
export async function reopenAsOfflineMember(session, user, hash) {
  await session.execute(
    `localStorage.setItem('kovalin:session', '1');
     localStorage.setItem('kovalin:offline-user',
       JSON.stringify({ schemaVersion: 1, cachedAt: '2026-12-01T09:00:00Z', user: arguments[0] }));
     history.replaceState(null, '', arguments[1]);
     location.reload();`,
    [user, hash],
  );
}

// Launches the app and brings it up at `hash` as the member of an earlier run; closes it when
// that fails.
export async function launchAsOfflineMember(driverBase, binary, hash) {
  const session = await Session.launch(driverBase, binary);
  try {
    // Until its first screen is up the app may still route, and would drop the session set here.
    await session.waitUntil(
      'return location.hash.startsWith("#/login") || !!document.querySelector("nav")',
      'the first screen',
    );
    await reopenAsOfflineMember(session, offlineMember, hash);
    return session;
  } catch (failure) {
    await session.close();
    throw failure;
  }
}

export async function signInThroughForm(session, account) {
  await session.execute(`location.hash = '#/login'`);
  await submitSignInForm(session, account);
}

// Signs in on the sign-in screen the page shows (or is about to show), keeping its redirect.
export async function submitSignInForm(session, { email, password }) {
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

// Invokes a native command through the page's bridge: { ok, value } or { ok: false, error }.
export function invokeCommand(session, cmd, args = {}) {
  return session.executeAsync(
    `const [cmd, args, done] = arguments;
     window.webkit.messageHandlers.kovalin.postMessage({ kind: 'invoke', cmd, args })
       .then((reply) => done(JSON.parse(reply)), (error) => done({ bridgeError: String(error) }));`,
    [cmd, args],
  );
}

// The app on `desktop` with its data in `dataHome` and no account service in reach, once its first
// screen is drawn: its driver (stopped with the desktop) and its WebDriver session.
export async function launchWithDataHome(desktop, binary, dataHome) {
  const driver = await startDriver(desktop.display, {
    XDG_DATA_HOME: dataHome,
    ...(await unreachableServiceEnvironment()),
  });
  desktop.stopAfterwards(driver.stop);
  const session = await Session.launch(driver.base, binary);
  await session.waitUntil('return !!document.querySelector("#app > *")', 'the first screen');
  return { driver, session };
}

// Page script text defining `photo(seed)`: a 1920 x 1080 JPEG data URL of a noisy gradient, which
// compresses about as a photograph does (at 0.65, about 150 KB).
export const PHOTO_SOURCE = `
  const photo = (seed, quality = 0.65) => {
    const canvas = document.createElement('canvas');
    canvas.width = 1920;
    canvas.height = 1080;
    const context = canvas.getContext('2d');
    const gradient = context.createLinearGradient(0, 0, 1920, 1080);
    gradient.addColorStop(0, 'hsl(' + ((seed * 37) % 360) + ', 60%, 35%)');
    gradient.addColorStop(1, 'hsl(' + ((seed * 37 + 120) % 360) + ', 60%, 55%)');
    context.fillStyle = gradient;
    context.fillRect(0, 0, 1920, 1080);
    const image = context.getImageData(0, 0, 1920, 1080);
    let state = seed + 1;
    for (let i = 0; i < image.data.length; i += 4) {
      state = (state * 1103515245 + 12345) & 0x7fffffff;
      const noise = (state % 24) - 12;
      image.data[i] += noise; image.data[i + 1] += noise; image.data[i + 2] += noise;
    }
    context.putImageData(image, 0, 0);
    return canvas.toDataURL('image/jpeg', quality);
  };`;
