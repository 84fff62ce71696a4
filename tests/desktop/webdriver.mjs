// A small W3C WebDriver client for WebKitWebDriver, plus the display and driver processes the
// desktop tests need. Uses only Node's own modules.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export async function waitFor(check, what, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (await check()) return;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// Starts an X server on a free display number: `serverFor(number)` spawns it. Returns
// { display, server } once its socket exists.
export async function startXServer(name, serverFor) {
  for (let number = 90; number < 140; number += 1) {
    if (existsSync(`/tmp/.X11-unix/X${number}`) || existsSync(`/tmp/.X${number}-lock`)) continue;
    const server = serverFor(number);
    await waitFor(() => existsSync(`/tmp/.X11-unix/X${number}`) || server.exitCode !== null, name);
    if (server.exitCode === null) return { display: `:${number}`, server };
  }
  throw new Error(`no free X display number for ${name}`);
}

// Starts Xvfb on a free display number; returns { display, stop }.
export async function startDisplay() {
  if (process.env.KOVALIN_TEST_DISPLAY) return { display: process.env.KOVALIN_TEST_DISPLAY, stop() {} };
  const { display, server } = await startXServer('Xvfb', (number) =>
    spawn('Xvfb', [`:${number}`, '-screen', '0', '1600x1000x24', '-noreset', '-nolisten', 'tcp'], { stdio: 'ignore' }),
  );
  return { display, stop: () => server.kill() };
}

// One display for a test file: started before its tests; it and whatever the tests hand to
// `stopAfterwards` are stopped after them, latest first, each awaited (a WebDriver session must
// close before its driver goes). Node 20 runs a file's top-level before hooks side by side, so a
// hook of the file that needs the display awaits `ready()` first.
export function displayForTests() {
  let starting;
  let started;
  const stops = [];
  const ready = () =>
    (starting ??= startDisplay().then((display) => {
      started = display;
    }));
  before(ready);
  after(async () => {
    for (const stop of stops.reverse()) await stop();
    started?.stop();
  });
  return {
    ready,
    get display() {
      return started.display;
    },
    stopAfterwards: (stop) => stops.push(stop),
  };
}

// The app inherits the driver's environment, so `env` (e.g. XDG_DATA_HOME) reaches it.
// `args` go to WebKitWebDriver, e.g. `--target=HOST:PORT` to drive an app already running.
export async function startDriver(display, env = {}, args = []) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, ...args], {
    env: { ...process.env, ...env, DISPLAY: display },
    stdio: 'ignore',
  });
  const base = `http://127.0.0.1:${port}`;
  await waitFor(async () => {
    try {
      return (await fetch(`${base}/status`)).ok;
    } catch {
      return false;
    }
  }, 'WebKitWebDriver');
  return { base, stop: () => driver.kill() };
}

async function request(method, url, body) {
  const response = await fetch(url, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await response.json();
  if (!response.ok) throw new Error(`${method} ${url}: ${json.value?.error} ${json.value?.message ?? ''}`);
  return json.value;
}

export class Session {
  static async launch(driverBase, binary, args = ['--automation']) {
    const value = await request('POST', `${driverBase}/session`, {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary, args },
          timeouts: { script: 120000 },
        },
      },
    });
    return new Session(`${driverBase}/session/${value.sessionId}`);
  }

  // A session on the app that a driver started with `--target` is attached to.
  static async attach(driverBase) {
    const value = await request('POST', `${driverBase}/session`, {
      capabilities: { alwaysMatch: { timeouts: { script: 120000 } } },
    });
    return new Session(`${driverBase}/session/${value.sessionId}`);
  }

  // Launches the app and waits until its main page has loaded.
  static async open(driverBase, binary) {
    const session = await Session.launch(driverBase, binary);
    await session.waitUntil('return document.readyState === "complete"', 'the main page');
    return session;
  }

  constructor(url) {
    this.url = url;
  }

  execute(script, args = []) {
    return request('POST', `${this.url}/execute/sync`, { script, args });
  }

  executeAsync(script, args = []) {
    return request('POST', `${this.url}/execute/async`, { script, args });
  }

  navigate(url) {
    return request('POST', `${this.url}/url`, { url });
  }

  async click(css) {
    const element = await request('POST', `${this.url}/element`, { using: 'css selector', value: css });
    const id = Object.values(element)[0];
    return request('POST', `${this.url}/element/${id}/click`, {});
  }

  currentUrl() {
    return request('GET', `${this.url}/url`);
  }

  windowHandle() {
    return request('GET', `${this.url}/window`);
  }

  windowHandles() {
    return request('GET', `${this.url}/window/handles`);
  }

  switchToWindow(handle) {
    return request('POST', `${this.url}/window`, { handle });
  }

  // The one window beside `mainHandle` (the display), once WebDriver lists exactly two.
  async otherWindowHandle(mainHandle) {
    let handles = [];
    await waitFor(
      async () => (handles = await this.windowHandles()).length === 2,
      'the main window and one other window in WebDriver',
    ).catch((failure) => {
      throw new Error(`${failure.message}; handles: ${handles.length}`);
    });
    return handles.find((handle) => handle !== mainHandle);
  }

  // Key presses through the page's own input path; `key` is a character or a WebDriver key code.
  pressKey(key) {
    return request('POST', `${this.url}/actions`, {
      actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }] }],
    });
  }

  // A mouse drag through the page's own pointer path, in viewport pixels, moving in `steps`.
  drag(from, to, steps = 8) {
    const moves = Array.from({ length: steps }, (_, index) => ({
      type: 'pointerMove',
      origin: 'viewport',
      duration: 16,
      x: Math.round(from.x + ((to.x - from.x) * (index + 1)) / steps),
      y: Math.round(from.y + ((to.y - from.y) * (index + 1)) / steps),
    }));
    return request('POST', `${this.url}/actions`, {
      actions: [
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [
            { type: 'pointerMove', origin: 'viewport', x: Math.round(from.x), y: Math.round(from.y) },
            { type: 'pointerDown', button: 0 },
            ...moves,
            { type: 'pointerUp', button: 0 },
          ],
        },
      ],
    });
  }

  // The current window's content as a base64 PNG.
  screenshot() {
    return request('GET', `${this.url}/screenshot`);
  }

  // On a time-out, says where the page was and what it showed.
  async waitUntil(script, what, args = [], timeoutMs = 30000) {
    try {
      await waitFor(async () => Boolean(await this.execute(script, args)), what, timeoutMs);
    } catch (failure) {
      const page = await this.execute('return location.href + " | " + document.body.innerText.slice(0, 300)');
      throw new Error(`${failure.message}; the page: ${page}`);
    }
  }

  async close() {
    await request('DELETE', this.url).catch(() => undefined);
  }
}

export function temporaryDataHome() {
  return mkdtempSync(join(tmpdir(), 'kovalin-desktop-'));
}

export function sqlite(databaseFile, sql) {
  return execFileSync('sqlite3', [databaseFile, sql], { encoding: 'utf8' });
}
