// The self-updating build as a user without root gets it: the tarball (KOVALIN_TARBALL) unpacked
// into a fresh home's ~/.local/lib/kovalin, its install script run, started from the launcher it
// linked, updated by the in-app updater from the local update host over https, and started again
// as the new version. The unpacked app is swapped for the build with the updater's test hooks, so
// it trusts this run's throw-away key and CA.
import { before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { appendFileSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { publishRelease } from '../../scripts/update-manifest.mjs';
import { startUpdateHost } from '../../tools/update-host/update-host.mjs';
import { invokeCommand } from '../desktop/kovalin.mjs';
import { makeCertificates, makeKeys, testHookBinary } from '../desktop/updateFixtures.mjs';
import { displayForTests, waitFor } from '../desktop/webdriver.mjs';
import { freshUser, offlineBibles, openToSignIn } from './installedApp.mjs';

const tarball = process.env.KOVALIN_TARBALL;
const work = mkdtempSync(join(tmpdir(), 'kovalin-tarball-'));
const desktop = displayForTests();
const blake2b = (path) => createHash('blake2b512').update(readFileSync(path)).digest('hex');
let user;
let folder;
let launcher;
let release;
let updaterEnvironment;

// "<pid> <BLAKE2b of the executable image>" per start of the app.
function starts() {
  const marker = updaterEnvironment.KOVALIN_TEST_START_MARKER;
  if (!existsSync(marker)) return [];
  return readFileSync(marker, 'utf8')
    .trim()
    .split('\n')
    .map((line) => ({ pid: Number(line.split(' ')[0]), digest: line.split(' ')[1] }));
}

// Ends the app by its recorded pid; its launcher then stops the local service it started.
function stopApp(pid) {
  try {
    process.kill(pid, 'SIGTERM');
  } catch {
    // already gone
  }
}

async function startOnce() {
  const session = await openToSignIn(
    desktop.display,
    launcher,
    { ...user, env: { ...user.env, ...updaterEnvironment } },
    desktop.stopAfterwards,
  );
  await waitFor(() => starts().length > 0, 'the start marker');
  return session;
}

before(async () => {
  assert.ok(tarball, 'KOVALIN_TARBALL names the tarball to test');
  await desktop.ready();
  user = await freshUser();
  const lib = join(user.home, '.local', 'lib');
  mkdirSync(lib, { recursive: true });
  execFileSync('tar', ['-xzf', tarball, '-C', lib]);
  folder = join(lib, 'kovalin');
  copyFileSync(testHookBinary(), join(folder, 'kovalin'));
  execFileSync('bash', [join(folder, 'install-desktop-entry.sh')], { env: { ...process.env, ...user.env } });
  launcher = join(user.home, '.local', 'bin', 'kovalin');

  const keys = makeKeys(work, 'release');
  const certificates = makeCertificates(work);
  const newBuild = join(work, 'kovalin.new');
  copyFileSync(join(folder, 'kovalin'), newBuild);
  appendFileSync(newBuild, 'kovalin tarball update test\n');
  release = publishRelease({
    packageFile: newBuild,
    version: '0.1.13',
    secretKeyFile: keys.secretKey,
    outDir: join(work, 'releases'),
  });
  const host = await startUpdateHost({ root: join(work, 'releases'), cert: certificates.cert, key: certificates.key });
  desktop.stopAfterwards(() => host.close());
  updaterEnvironment = {
    KOVALIN_TEST_UPDATER_PUBKEY: keys.setting,
    KOVALIN_TEST_UPDATER_ENDPOINT: `${host.base}/latest.json`,
    KOVALIN_TEST_UPDATER_CA_BUNDLE: certificates.ca,
    KOVALIN_TEST_START_MARKER: join(work, 'starts'),
  };
});

test('the install script puts the unpacked folder in the launcher as the kovalin: handler', () => {
  const entry = readFileSync(join(user.home, '.local', 'share', 'applications', 'app.kovalin.desktop.desktop'), 'utf8');
  assert.match(entry, new RegExp(`^Exec="${folder}/kovalin-launcher" %u$`, 'm'));
  assert.match(entry, /^MimeType=x-scheme-handler\/kovalin;$/m);
  assert.ok(
    existsSync(join(user.home, '.local', 'share', 'icons', 'hicolor', 'scalable', 'apps', 'app.kovalin.desktop.svg')),
  );
});

test('the unpacked build runs, updates itself from the update host and starts again as the new version', async () => {
  const original = blake2b(join(folder, 'kovalin'));
  const session = await startOnce();
  assert.deepEqual(Object.keys(offlineBibles(user)).sort(), ['KJV', 'WEB']);
  assert.deepEqual(await invokeCommand(session, 'check_app_update'), {
    ok: true,
    value: { hasUpdate: true, currentVersion: '0.1.12', availableVersion: '0.1.13' },
  });

  // The install restarts the app in place, so the page never answers.
  session
    .execute(
      `window.webkit.messageHandlers.kovalin.postMessage(
         { kind: 'invoke', cmd: 'install_app_update', args: { onEvent: { __kovalinChannel: 7 } } });`,
    )
    .catch(() => undefined);
  await waitFor(() => starts().length === 2, 'the updated app', 60000);
  const [first, second] = starts();
  assert.equal(first.digest, original);
  assert.equal(second.digest, blake2b(release), 'the process runs the new build');
  assert.equal(blake2b(join(folder, 'kovalin')), blake2b(release), 'the folder holds the new build');
  // The previous build stays beside it until the new one has loaded its first window.
  await waitFor(() => !existsSync(join(folder, '.kovalin.previous')), 'the previous build dropped', 60000);
  stopApp(second.pid);

  await startOnce();
  const third = starts()[2];
  assert.equal(third.digest, blake2b(release), 'a new start runs the new version');
  stopApp(third.pid);
});

test('without the SWORD Bible modules it still starts, and says how to add them', async () => {
  // SWORD looks only in SWORD_PATH when it is set: an empty library stands for packages not installed.
  const library = join(work, 'empty-sword');
  mkdirSync(join(library, 'mods.d'), { recursive: true });
  const stranger = await freshUser();
  const result = spawnSync(launcher, ['--exit-after-first-screen'], {
    env: { ...process.env, ...stranger.env, SWORD_PATH: library, DISPLAY: desktop.display },
    encoding: 'utf8',
    timeout: 120000,
  });
  assert.equal(result.status, 0, result.stderr);
  assert.match(result.stderr, /Kovalin starts without its offline Bibles/);
  assert.match(result.stderr, /sudo apt install sword-text-kjv sword-text-web/);
  assert.match(result.stdout, /Started the local account service/);
  assert.doesNotMatch(result.stderr, /cannot open display/, 'the app reached its first screen');
});
