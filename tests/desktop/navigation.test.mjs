// The main window stays on the app: foreign addresses never replace it, web links open in the
// system browser, and the service addresses given at start-up reach the page and its policy.
import { before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { displayForTests, freePort, Session, startDriver, temporaryDataHome } from './webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const dataHome = temporaryDataHome();
const configHome = temporaryDataHome();
const openedLinks = join(temporaryDataHome(), 'opened-links.txt');
const desktop = displayForTests();
let serviceAddress;
let session;

// A stand-in system browser: the desktop's handler for https links appends each address to a file.
function registerProbeBrowser() {
  mkdirSync(join(dataHome, 'applications'), { recursive: true });
  writeFileSync(
    join(dataHome, 'applications', 'probe-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Probe browser\nExec=sh -c 'echo "$1" >> ${openedLinks}' sh %u\nMimeType=x-scheme-handler/https;\n`,
  );
  writeFileSync(join(configHome, 'mimeapps.list'), '[Default Applications]\nx-scheme-handler/https=probe-browser.desktop\n');
}

before(async () => {
  await desktop.ready();
  registerProbeBrowser();
  serviceAddress = `http://127.0.0.1:${await freePort()}`;
  const driver = await startDriver(desktop.display, {
    XDG_DATA_HOME: dataHome,
    XDG_CONFIG_HOME: configHome,
    KOVALIN_API_BASE_URL: `${serviceAddress}/`,
    KOVALIN_BIBLE_API_BASE_URL: 'not an address',
  });
  desktop.stopAfterwards(driver.stop);
  session = await Session.open(driver.base, binary);
  desktop.stopAfterwards(() => session.close());
  // Nobody is signed in: the router sends the page to sign-in, which is the address every test compares.
  await session.waitUntil('return location.hash.startsWith("#/login")', 'the sign-in screen');
});

const pageAddress = () => session.execute('return location.href');

test('addresses outside the app never replace it', async () => {
  const appPage = await pageAddress();
  assert.match(appPage, /^kovalin:\/\/app\//);
  for (const foreign of ['file:///etc/passwd', 'data:text/html,<p>foreign</p>', 'about:blank', 'kovalin://other/x']) {
    await session.execute('location.href = arguments[0]', [foreign]);
    // A refused navigation leaves nothing to wait for; give an allowed one time to show.
    await sleep(300);
    assert.equal(await pageAddress(), appPage, `after navigating to ${foreign}`);
    assert.equal(await session.execute('return typeof window.__kovalinShell'), 'object');
  }
});

test('a web link opens in the system browser and the app stays', async () => {
  const appPage = await pageAddress();
  await session.execute(
    `const link = document.createElement('a');
     link.id = 'web-link';
     link.href = 'https://example.org/reading-plans';
     link.textContent = 'reading plans';
     document.body.prepend(link);`,
  );
  await session.click('#web-link');
  for (let attempt = 0; attempt < 100 && !existsSync(openedLinks); attempt += 1) await sleep(100);
  assert.equal(readFileSync(openedLinks, 'utf8').trim(), 'https://example.org/reading-plans');
  assert.equal(await pageAddress(), appPage);
});

test('the service address set at start-up reaches the page and the content-security policy', async () => {
  // The Bible address was not a URL: the host ignored it, so the UI keeps its built-in one.
  assert.deepEqual(await session.execute('return window.__KOVALIN_SETTINGS__'), { apiBaseUrl: `${serviceAddress}/` });
  const policy = await session.executeAsync(
    `fetch('/index.html').then((answer) => arguments[0](answer.headers.get('content-security-policy')));`,
  );
  const connectSources = /connect-src ([^;]*)/.exec(policy)[1].split(' ');
  assert.ok(connectSources.includes(serviceAddress), policy);
  assert.ok(connectSources.includes(serviceAddress.replace('http:', 'ws:')), policy);
});
