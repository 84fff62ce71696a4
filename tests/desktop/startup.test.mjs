// Start-up outcomes of the real binary: messages on standard error and exit statuses.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, writeFileSync, existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { displayForTests, temporaryDataHome } from './webdriver.mjs';

const binary = resolve(process.env.KOVALIN_BINARY ?? 'build/src/kovalin');
const desktop = displayForTests();

function run(env, args = []) {
  const clean = { ...process.env };
  delete clean.DISPLAY;
  delete clean.WAYLAND_DISPLAY;
  // The accessibility bus's own warnings on a bare test session are not the app's output: GTK's
  // bridge is off, and an empty bus address keeps the web process from connecting (on a busy
  // machine that connection sometimes failed with a warning).
  const accessibilityOff = { NO_AT_BRIDGE: '1', WEBKIT_A11Y_BUS_ADDRESS: '' };
  return spawnSync(binary, args, { env: { ...clean, ...accessibilityOff, ...env }, encoding: 'utf8', timeout: 60000 });
}

test('without a display the application cannot be built: one line, exit status 0', () => {
  const result = run({ XDG_DATA_HOME: temporaryDataHome() });
  assert.equal(result.status, 0);
  assert.equal(result.stderr, 'Error running Kovalin application: failed to initialize GTK: cannot open display\n');
});

test('an uncreatable data directory is a fatal setup failure naming the step', () => {
  const blocker = join(temporaryDataHome(), 'blocker');
  writeFileSync(blocker, 'a file where a directory should be');
  const result = run({ DISPLAY: desktop.display, XDG_DATA_HOME: blocker });
  assert.notEqual(result.status, 0);
  assert.match(
    result.stderr,
    /^Warning: updater plugin not available \(no pubkey configured\): .+\nFailed to setup app: .*Failed to create app data directory: .+\n$/,
  );
});

// The benchmark exits end the run once the page has loaded, or once the UI marked its first screen
// (a run whose mark never arrives hangs until the time-out and has no exit status).
for (const benchmarkExit of ['--exit-after-first-load', '--exit-after-first-screen']) {
  test(`a normal start writes only the updater warning and keeps the database (${benchmarkExit})`, () => {
    const dataHome = temporaryDataHome();
    mkdirSync(join(dataHome, 'app.kovalin.desktop'));
    const first = run({ DISPLAY: desktop.display, XDG_DATA_HOME: dataHome }, [benchmarkExit]);
    assert.equal(first.status, 0);
    assert.match(first.stderr, /^Warning: updater plugin not available \(no pubkey configured\): [^\n]+\n$/);
    assert.ok(existsSync(join(dataHome, 'app.kovalin.desktop', 'kovalin_local.db')));
  });
}
