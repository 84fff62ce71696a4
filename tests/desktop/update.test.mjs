// Signed self-update end to end: a copy of a Kovalin built with the updater's test hooks, under
// Xvfb and WebKitWebDriver, updates itself from the local update host over https on loopback.
// Keys (minisign) and the host's CA (openssl) are made for this run only. The binary is built
// once into build-update-e2e/ unless KOVALIN_UPDATE_TEST_BINARY names one.
import { before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import {
  appendFileSync,
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  writeFileSync,
} from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { publishRelease, writeSignedManifest } from '../../scripts/update-manifest.mjs';
import { startUpdateHost } from '../../tools/update-host/update-host.mjs';
import { unreachableServiceEnvironment } from './kovalin.mjs';
import { makeCertificates, makeKeys, testHookBinary } from './updateFixtures.mjs';
import { Session, displayForTests, startDriver, temporaryDataHome, waitFor } from './webdriver.mjs';

const channelId = 424242;
const work = mkdtempSync(join(tmpdir(), 'kovalin-update-'));
const desktop = displayForTests();
let binary;
let host;
let collector;
let keys;
let strangerKeys;
const running = [];

// Receives the install events the page forwards, in order. The page keeps Progress events and
// sends what it holds with a synchronous request on every other event (and the first Progress), so
// the events are kept even when the app restarts right after Finished, without slowing the page
// down for each chunk.
async function startEventCollector() {
  const events = [];
  const server = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => (body += chunk));
    request.on('end', () => {
      events.push(...JSON.parse(body));
      response.writeHead(204, { 'access-control-allow-origin': '*' }).end();
    });
  });
  await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
  return { url: `http://127.0.0.1:${server.address().port}/events`, events, close: () => server.close() };
}

const sha256 = (path) => createHash('sha256').update(readFileSync(path)).digest('hex');
const blake2b = (path) => createHash('blake2b512').update(readFileSync(path)).digest('hex');

// A release folder on the host and a folder holding a fresh copy of the test binary.
function prepareCase(name) {
  const installDir = join(work, name, 'app');
  mkdirSync(installDir, { recursive: true });
  const executable = join(installDir, 'kovalin');
  copyFileSync(binary, executable);
  return { name, releaseDir: join(work, 'releases', name), installDir, executable, marker: join(work, name, 'starts') };
}

// The new build: the same program with bytes appended (ELF ignores them), so its hash differs.
function newBuild(name) {
  const file = join(work, `${name}.new`);
  copyFileSync(binary, file);
  appendFileSync(file, `kovalin update test ${name}\n`);
  return file;
}

function publish(testCase, version, { secretKeyFile = keys.secretKey, signedAs } = {}) {
  return publishRelease({
    packageFile: newBuild(testCase.name),
    version,
    secretKeyFile,
    outDir: testCase.releaseDir,
    signedAs,
  });
}

// "<pid> <BLAKE2b of the executable image>" per start, written by test-hook builds.
function starts(testCase) {
  if (!existsSync(testCase.marker)) return [];
  return readFileSync(testCase.marker, 'utf8')
    .trim()
    .split('\n')
    .map((line) => ({ pid: Number(line.split(' ')[0]), digest: line.split(' ')[1] }));
}

// Starts the copy (or `launcher`, which runs it) under its own driver, pointed at the case's manifest.
async function launch(testCase, launcher = testCase.executable) {
  const driver = await startDriver(desktop.display, {
    XDG_DATA_HOME: temporaryDataHome(),
    ...(await unreachableServiceEnvironment()),
    KOVALIN_TEST_UPDATER_PUBKEY: keys.setting,
    KOVALIN_TEST_UPDATER_ENDPOINT: `${host.base}/${testCase.name}/latest.json`,
    KOVALIN_TEST_UPDATER_CA_BUNDLE: host.ca,
    KOVALIN_TEST_START_MARKER: testCase.marker,
  });
  const session = await Session.open(driver.base, launcher);
  const app = { driver, session, pid: starts(testCase)[0].pid };
  running.push(app);
  return app;
}

function stop(app) {
  try {
    process.kill(app.pid, 'SIGKILL');
  } catch {
    // already gone
  }
  app.driver.stop();
}

// Starts install_app_update through the bridge with the page forwarding every event to the
// collector; resolves with the answer, or at once when `answered` is false (a restart or a kill
// comes instead of an answer).
function startInstall(session, { answered = true } = {}) {
  collector.events.length = 0;
  return session.executeAsync(
    `const [channelId, collectorUrl, answered, done] = arguments;
     const shell = window.__kovalinShell;
     const dispatch = shell.dispatchChannel;
     let pending = [];
     let progressSeen = false;
     const flush = () => {
       const request = new XMLHttpRequest();
       request.open('POST', collectorUrl, false);
       request.send(JSON.stringify(pending));
       pending = [];
     };
     shell.dispatchChannel = (id, message) => {
       if (id !== channelId) return dispatch(id, message);
       pending.push(message);
       if (message.event !== 'Progress' || !progressSeen) flush();
       progressSeen ||= message.event === 'Progress';
     };
     const reply = window.webkit.messageHandlers.kovalin.postMessage(
       { kind: 'invoke', cmd: 'install_app_update', args: { onEvent: { __kovalinChannel: channelId } } });
     if (!answered) done(null);
     else
       reply.then((text) => {
         if (pending.length) flush();
         done(JSON.parse(text));
       });`,
    [channelId, collector.url, answered],
  );
}

async function install(session) {
  const answer = await startInstall(session);
  return { events: [...collector.events], answer };
}

function check(session) {
  return session.executeAsync(
    `const done = arguments[0];
     window.webkit.messageHandlers.kovalin.postMessage({ kind: 'invoke', cmd: 'check_app_update', args: {} })
       .then((reply) => done(JSON.parse(reply)));`,
  );
}

// Checks Started, then only Progress summing to `size`, then Installing; returns what follows.
function assertDownloadEvents(events, size, contentLength) {
  assert.deepEqual(events[0], { event: 'Started', data: { contentLength } });
  const progressCount = events.slice(1).findIndex((event) => event.event !== 'Progress');
  assert.ok(progressCount >= 1, JSON.stringify(events.slice(0, 3)));
  const progress = events.slice(1, 1 + progressCount);
  assert.equal(
    progress.reduce((sum, event) => sum + event.data.chunkLength, 0),
    size,
  );
  assert.deepEqual(events[1 + progressCount], { event: 'Installing' });
  return events.slice(2 + progressCount);
}

function waitForWentBackNotice(session) {
  return session.waitUntil(
    'return [...document.querySelectorAll("[role=alert]")].some((e) => e.textContent.trim() === arguments[0])',
    'the notice',
    ['The update could not start; Kovalin went back to version 0.1.12.'],
  );
}

const packageRequested = (testCase) =>
  host.requests.some((path) => path.startsWith(`/${testCase.name}/`) && !path.includes('latest.json'));

function assertUntouched(testCase, originalSha) {
  assert.equal(sha256(testCase.executable), originalSha);
  assert.deepEqual(readdirSync(testCase.installDir), ['kovalin']);
}

before(async () => {
  await desktop.ready();
  binary = testHookBinary();
  keys = makeKeys(work, 'release');
  strangerKeys = makeKeys(work, 'stranger');
  const certificates = makeCertificates(work);
  host = await startUpdateHost({ root: join(work, 'releases'), cert: certificates.cert, key: certificates.key });
  desktop.stopAfterwards(() => host.close());
  host.ca = certificates.ca;
  collector = await startEventCollector();
  desktop.stopAfterwards(() => collector.close());
  desktop.stopAfterwards(() => {
    for (const app of running) stop(app);
  });
});

test('an update installs with Started, Progress, Installing, Finished and restarts into the new build', async () => {
  const testCase = prepareCase('installs');
  const release = publish(testCase, '0.1.13');
  const app = await launch(testCase);
  assert.deepEqual(await check(app.session), {
    ok: true,
    value: { hasUpdate: true, currentVersion: '0.1.12', availableVersion: '0.1.13' },
  });

  await startInstall(app.session, { answered: false });
  await waitFor(() => starts(testCase).length === 2, 'the restarted app', 60000);
  const size = readFileSync(release).length;
  assert.deepEqual(assertDownloadEvents(collector.events, size, size), [{ event: 'Finished' }]);
  const [first, second] = starts(testCase);
  assert.equal(second.pid, first.pid, 'the new build replaced the process in place (execv)');
  assert.equal(first.digest, blake2b(binary));
  assert.equal(second.digest, blake2b(release), 'the process runs the new build');
  assert.equal(sha256(testCase.executable), sha256(release));
  // The previous build is kept until the new one has loaded its first window.
  await waitFor(() => readdirSync(testCase.installDir).length === 1, 'the previous build dropped');
  assert.deepEqual(readdirSync(testCase.installDir), ['kovalin']);
  stop(app);
});

test('an update that exits at once is undone: the previous build starts again and says so', async () => {
  const testCase = prepareCase('exits-at-once');
  const exitsAtOnce = join(work, 'exits-at-once.new');
  writeFileSync(exitsAtOnce, '#!/bin/sh\nexit 0\n', { mode: 0o755 });
  publishRelease({
    packageFile: exitsAtOnce,
    version: '0.1.13',
    secretKeyFile: keys.secretKey,
    outDir: testCase.releaseDir,
  });
  const originalSha = sha256(testCase.executable);
  // The driver hands the app an inspector address; the build started again inherits it.
  const inspectorFile = join(work, testCase.name, 'inspector');
  const launcher = join(work, testCase.name, 'launch-recording-inspector');
  writeFileSync(
    launcher,
    `#!/bin/sh\nprintf %s "$WEBKIT_INSPECTOR_SERVER" > "${inspectorFile}"\nexec "${testCase.executable}" "$@"\n`,
    { mode: 0o755 },
  );
  const app = await launch(testCase, launcher);

  await startInstall(app.session, { answered: false });
  await waitFor(() => starts(testCase).length === 2, 'the previous build started again', 60000);
  const [first, second] = starts(testCase);
  const target = `--target=${readFileSync(inspectorFile, 'utf8')}`;
  const restarted = { pid: second.pid, driver: await startDriver(desktop.display, {}, [target]) };
  running.push(restarted);
  assert.notEqual(second.pid, first.pid, 'started by the watcher once the update had exited');
  assert.equal(second.digest, blake2b(binary), 'the previous build runs');
  assert.equal(sha256(testCase.executable), originalSha);
  assert.deepEqual(readdirSync(testCase.installDir), ['kovalin']);

  let session = null;
  await waitFor(async () => {
    session = await Session.attach(restarted.driver.base).catch(() => null);
    return session !== null;
  }, 'the driver attached to the restarted build');
  await waitForWentBackNotice(session);
  stop(app);
  stop(restarted);
});

test('the next launch puts the previous build back when an update never reported its first window', async () => {
  const testCase = prepareCase('unreported');
  // What an update leaves when its first start died with its watcher: the update in place, the
  // previous build kept beside it, the trial still open.
  copyFileSync(binary, join(testCase.installDir, '.kovalin.previous'));
  writeFileSync(join(testCase.installDir, '.kovalin.trial'), '0.1.12\n');
  copyFileSync(newBuild(testCase.name), testCase.executable);

  const app = await launch(testCase);
  assert.deepEqual(
    starts(testCase).map((start) => start.digest),
    [blake2b(binary)],
    'only the previous build got as far as starting',
  );
  assert.equal(sha256(testCase.executable), sha256(binary));
  assert.deepEqual(readdirSync(testCase.installDir), ['kovalin']);
  await waitForWentBackNotice(app.session);
  stop(app);
});

test('a tampered package served without a length: Started has no length, Installing, then the signature error', async () => {
  const testCase = prepareCase('tampered');
  const published = publish(testCase, '0.1.13');
  const bytes = readFileSync(published);
  bytes[bytes.length - 2] ^= 0x20;
  writeFileSync(published, bytes);
  const originalSha = sha256(testCase.executable);
  host.mode = 'chunked';
  try {
    const app = await launch(testCase);
    const { events, answer } = await install(app.session);
    assert.deepEqual(assertDownloadEvents(events, bytes.length, null), []);
    assert.deepEqual(answer, { ok: false, error: "The update's signature does not match its content" });
    assertUntouched(testCase, originalSha);
    stop(app);
  } finally {
    host.mode = 'length';
  }
});

test('a package signed for another version than the manifest offers is refused after Installing', async () => {
  const testCase = prepareCase('mismatch');
  publish(testCase, '0.1.13', { signedAs: 'kovalin 0.1.14 linux-x86_64' });
  const originalSha = sha256(testCase.executable);
  const app = await launch(testCase);
  const { events, answer } = await install(app.session);
  assert.equal(events.at(-1).event, 'Installing');
  assert.deepEqual(answer, {
    ok: false,
    error: 'The update package is signed as "kovalin 0.1.14 linux-x86_64", not as "kovalin 0.1.13 linux-x86_64"',
  });
  assertUntouched(testCase, originalSha);
  stop(app);
});

test('a release signed with another key, or an older one, is refused without downloading the package', async () => {
  const wrongKey = prepareCase('wrong-key');
  publish(wrongKey, '0.1.13', { secretKeyFile: strangerKeys.secretKey });
  const older = prepareCase('older');
  publish(older, '0.1.11');

  let app = await launch(wrongKey);
  const refused = await install(app.session);
  assert.deepEqual(refused.events, []);
  assert.equal(refused.answer.ok, false);
  assert.match(
    refused.answer.error,
    /^The update manifest's signature is not valid: The update is signed with key [0-9A-F]{16}, not with the updater's key [0-9A-F]{16}$/,
  );
  stop(app);

  app = await launch(older);
  assert.deepEqual(await check(app.session), {
    ok: true,
    value: { hasUpdate: false, currentVersion: '0.1.12', availableVersion: null },
  });
  assert.deepEqual(await install(app.session), {
    events: [],
    answer: { ok: true, value: { status: 'upToDate', currentVersion: '0.1.12', version: null } },
  });
  stop(app);
  for (const testCase of [wrongKey, older]) {
    assert.equal(packageRequested(testCase), false, `${testCase.name}: the package was requested`);
    assertUntouched(testCase, sha256(binary));
  }
});

test('a manifest changed after it was signed is refused', async () => {
  const testCase = prepareCase('changed-manifest');
  mkdirSync(testCase.releaseDir, { recursive: true });
  const manifest = writeSignedManifest(keys.secretKey, testCase.releaseDir, {
    format: 1,
    version: '0.1.13',
    targets: {},
  });
  writeFileSync(manifest, JSON.stringify({ format: 1, version: '0.1.14', targets: {} }));
  const app = await launch(testCase);
  assert.deepEqual(await check(app.session), {
    ok: false,
    error: "The update manifest's signature is not valid: The update's signature does not match its content",
  });
  stop(app);
});

test('a read-only install folder fails, naming it, before the package is requested', async () => {
  const testCase = prepareCase('read-only');
  publish(testCase, '0.1.13');
  // Even root cannot write to a read-only bind mount; the app gets one in its own mount namespace.
  const launcher = join(work, 'read-only', 'launch-read-only');
  writeFileSync(
    launcher,
    `#!/bin/sh\nexec unshare -m sh -c 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" "$0" && exec "$0/kovalin" "$@"' "${testCase.installDir}" "$@"\n`,
    { mode: 0o755 },
  );
  const app = await launch(testCase, launcher);
  const { events, answer } = await install(app.session);
  assert.deepEqual(events, []);
  assert.deepEqual(answer, {
    ok: false,
    error: `Cannot install the update: the folder ${testCase.installDir} is not writable (update Kovalin the way it was installed)`,
  });
  assert.equal(packageRequested(testCase), false);
  stop(app);
});

test('killing the app mid-download leaves the old executable and nothing staged', async () => {
  const testCase = prepareCase('killed');
  publish(testCase, '0.1.13');
  const originalSha = sha256(testCase.executable);
  host.mode = 'stall';
  try {
    const app = await launch(testCase);
    await startInstall(app.session, { answered: false });
    await waitFor(() => collector.events.some((event) => event.event === 'Progress'), 'the download under way');
    stop(app);
    await waitFor(
      () => !existsSync(`/proc/${app.pid}`) || readFileSync(`/proc/${app.pid}/stat`, 'utf8').includes(') Z '),
      'the killed app',
    );
    assertUntouched(testCase, originalSha);
  } finally {
    host.mode = 'length';
  }
});
