import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, it, type TestContext } from 'node:test';
import { earlierDataNotice, loadConfig } from '../src/config.js';
import { adminCredentials, TestService } from './helpers.js';

const mainScript = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../src/main.js');

interface RunResult {
  firstLine: string;
  stderr: string;
  code: number | null;
  dataDir: string;
}

/** Starts the real entry point and sends SIGTERM the moment it has said its first line. */
function runService(env: Record<string, string>): Promise<Omit<RunResult, 'dataDir'>> {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [mainScript], {
      env: { PATH: process.env.PATH ?? '', ...env },
    });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (chunk: Buffer) => {
      const announced = stdout.includes('\n');
      stdout += chunk.toString();
      if (!announced && stdout.includes('\n')) child.kill('SIGTERM');
    });
    child.stderr.on('data', (chunk: Buffer) => {
      stderr += chunk.toString();
    });
    // 'close' rather than 'exit': only then has all of the output been read.
    child.on('close', (code) => {
      resolve({ firstLine: stdout.split('\n')[0] ?? '', stderr, code });
    });
  });
}

/**
 * Runs the service on port 0 in a fresh data directory that is removed afterwards; `arrange` may
 * put files there first and answer more settings.
 */
async function runInFreshDataDir(
  env: Record<string, string> = {},
  arrange: (dataDir: string) => Record<string, string> = () => ({}),
): Promise<RunResult> {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kovalin-start-'));
  try {
    const run = await runService({
      KOVALIN_ACCOUNT_PORT: '0',
      KOVALIN_ACCOUNT_DATA_DIR: dataDir,
      ...env,
      ...arrange(dataDir),
    });
    return { ...run, dataDir };
  } finally {
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

describe('start-up', () => {
  it('reads defaults and settings from the environment', () => {
    const defaults = loadConfig({ HOME: '/home/ruth' });
    assert.equal(defaults.host, '127.0.0.1');
    assert.equal(defaults.port, 5757);
    assert.equal(defaults.adminSeed, undefined);
    assert.equal(defaults.firstAccountAdmin, true);
    assert.deepEqual(defaults.passwordRouteLimit, { max: 30, windowMs: 60_000 });
    assert.equal(defaults.bibleDbPath, undefined);
    const set = loadConfig({
      KOVALIN_ACCOUNT_HOST: '0.0.0.0',
      KOVALIN_ACCOUNT_PORT: '0',
      KOVALIN_ADMIN_EMAIL: 'a@b.test',
      KOVALIN_ADMIN_PASSWORD: 'Secret-123',
      KOVALIN_BIBLE_DB: 'bible.db',
    });
    assert.deepEqual(
      [set.host, set.port, set.adminSeed, path.isAbsolute(set.bibleDbPath ?? '')],
      ['0.0.0.0', 0, { email: 'a@b.test', password: 'Secret-123' }, true],
    );
  });

  // The desktop launcher keeps the service's data in the same folder: one set of accounts.
  const dataFolders: [Record<string, string>, string][] = [
    [{ HOME: '/home/ruth' }, '/home/ruth/.local/share/app.kovalin.desktop/account-service'],
    [{ HOME: '/home/ruth', XDG_DATA_HOME: '/data' }, '/data/app.kovalin.desktop/account-service'],
    [
      { HOME: '/home/ruth', XDG_DATA_HOME: 'relative/ignored' },
      '/home/ruth/.local/share/app.kovalin.desktop/account-service',
    ],
    [{ HOME: '/home/ruth', KOVALIN_ACCOUNT_DATA_DIR: '/srv/kovalin' }, '/srv/kovalin'],
  ];
  for (const [env, folder] of dataFolders) {
    it(`keeps its data in ${folder} with ${JSON.stringify(env)}`, () => {
      assert.equal(loadConfig(env).dataDir, folder);
    });
  }

  it('points at accounts an earlier version kept in the checkout instead of starting empty', (t) => {
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'kovalin-home-'));
    t.after(() => {
      fs.rmSync(home, { recursive: true, force: true });
    });
    const earlier = path.join(home, 'checkout-data');
    const env = { HOME: home };
    const config = loadConfig(env);
    const noticeFor = (settings: Record<string, string>) =>
      earlierDataNotice(settings, loadConfig(settings), earlier);
    assert.equal(noticeFor(env), null, 'nothing earlier: nothing to say');
    fs.mkdirSync(earlier);
    fs.writeFileSync(path.join(earlier, 'kovalin-account.db'), '');
    assert.equal(
      noticeFor(env),
      `Kovalin account service: accounts from earlier runs are in ${earlier}; the service now keeps its data in ${config.dataDir}. To keep using them, start it with KOVALIN_ACCOUNT_DATA_DIR=${earlier}.`,
    );
    assert.equal(noticeFor({ ...env, KOVALIN_ACCOUNT_DATA_DIR: earlier }), null);
    fs.mkdirSync(config.dataDir, { recursive: true });
    fs.writeFileSync(path.join(config.dataDir, 'kovalin-account.db'), '');
    assert.equal(noticeFor(env), null, 'the shared folder already has accounts');
  });

  it('turns the first-account administrator off with KOVALIN_FIRST_ACCOUNT_ADMIN=0', () => {
    assert.deepEqual(
      ['0', '1'].map(
        (value) => loadConfig({ KOVALIN_FIRST_ACCOUNT_ADMIN: value }).firstAccountAdmin,
      ),
      [false, true],
    );
  });

  const badSettings: [Record<string, string>, RegExp][] = [
    [{ KOVALIN_ACCOUNT_PORT: '70000' }, /KOVALIN_ACCOUNT_PORT must be a port number/],
    [{ KOVALIN_ADMIN_EMAIL: 'a@b.test' }, /must be set together/],
    [{ KOVALIN_FIRST_ACCOUNT_ADMIN: 'yes' }, /KOVALIN_FIRST_ACCOUNT_ADMIN must be 0 or 1/],
    [{ KOVALIN_PASSWORD_ATTEMPTS_PER_MINUTE: '0' }, /must be a whole number of 1 or more/],
  ];
  for (const [env, message] of badSettings) {
    it(`refuses ${JSON.stringify(env)}`, () => {
      assert.throws(() => loadConfig(env), message);
    });
  }

  it('prints the listening line with the chosen port when started on port 0', async () => {
    const result = await runInFreshDataDir();
    assert.match(
      result.firstLine,
      /^Kovalin account service listening on http:\/\/127\.0\.0\.1:\d+$/,
    );
    assert.doesNotMatch(result.firstLine, /:5757$/);
    assert.equal(result.code, 0);
  });

  it('stops cleanly on SIGTERM sent the instant the listening line appears, every time', async () => {
    // The stop handlers racing the announcement lost about one run in four; repeat to catch it.
    const codes: (number | null)[] = [];
    for (let run = 0; run < 8; run += 1) codes.push((await runInFreshDataDir()).code);
    assert.deepEqual(codes, Array<number>(8).fill(0));
  });

  it('stops with a clear message when the first administrator password is weak', async () => {
    const result = await runInFreshDataDir({
      KOVALIN_ADMIN_EMAIL: 'admin@kovalin.test',
      KOVALIN_ADMIN_PASSWORD: 'password',
    });
    assert.equal(result.code, 1);
    assert.equal(
      result.stderr.trim(),
      'Kovalin account service could not start: KOVALIN_ADMIN_PASSWORD is not acceptable: Password must contain uppercase, lowercase, and a digit.',
    );
  });

  // A short key, or an empty file left by a crash, would let anybody sign access tokens.
  const shortKeys: [string, (dataDir: string) => Record<string, string>, string][] = [
    [
      'an empty jwt-secret file',
      (dataDir) => {
        fs.writeFileSync(path.join(dataDir, 'jwt-secret'), '', { mode: 0o600 });
        return {};
      },
      'the key in {dataDir}/jwt-secret is shorter than 32 bytes',
    ],
    [
      'a jwt-secret file of 31 bytes',
      (dataDir) => {
        const key = Buffer.alloc(31, 7).toString('base64');
        fs.writeFileSync(path.join(dataDir, 'jwt-secret'), key, { mode: 0o600 });
        return {};
      },
      'the key in {dataDir}/jwt-secret is shorter than 32 bytes',
    ],
    [
      'a KOVALIN_JWT_SECRET of 31 bytes',
      () => ({ KOVALIN_JWT_SECRET: 'x'.repeat(31) }),
      'KOVALIN_JWT_SECRET must be at least 32 bytes long; it has 31',
    ],
  ];
  for (const [label, arrange, message] of shortKeys) {
    it(`refuses to start with ${label}`, async () => {
      const result = await runInFreshDataDir({}, arrange);
      assert.equal(result.code, 1);
      assert.ok(
        result.stderr.startsWith(
          `Kovalin account service could not start: ${message.replace('{dataDir}', result.dataDir)}`,
        ),
        result.stderr,
      );
    });
  }

  it('starts with a KOVALIN_JWT_SECRET of 32 bytes', async () => {
    const result = await runInFreshDataDir({ KOVALIN_JWT_SECRET: 'x'.repeat(32) });
    assert.deepEqual([result.code, result.stderr], [0, '']);
  });

  it('makes its data folder private, also one an earlier version made readable to others', async (t) => {
    const parent = fs.mkdtempSync(path.join(os.tmpdir(), 'kovalin-folder-'));
    t.after(() => {
      fs.rmSync(parent, { recursive: true, force: true });
    });
    const fresh = path.join(parent, 'fresh', 'account-service');
    const earlier = path.join(parent, 'earlier');
    fs.mkdirSync(earlier, { mode: 0o755 });
    fs.chmodSync(earlier, 0o755);
    const modes: number[] = [];
    for (const dataDir of [fresh, earlier]) {
      const service = await TestService.start({ dataDir });
      modes.push(fs.statSync(dataDir).mode & 0o777);
      await service.stop();
    }
    assert.deepEqual(modes, [0o700, 0o700]);
  });

  const startService = async (t: TestContext) => {
    const service = await TestService.start();
    t.after(() => service.stop());
    return service;
  };

  it('keeps a generated signing secret private and reuses it, so sessions survive a restart', async (t) => {
    const service = await startService(t);
    const session = await service.loginAdmin();
    const secretFile = path.join(service.config.dataDir, 'jwt-secret');
    assert.equal(fs.statSync(secretFile).mode & 0o777, 0o600);
    const secret = fs.readFileSync(secretFile, 'utf8');
    assert.equal(Buffer.from(secret, 'base64').length, 48);
    // Written aside and linked into place: no temporary file is left behind.
    assert.deepEqual(
      fs.readdirSync(service.config.dataDir).filter((name) => name.includes('tmp')),
      [],
    );
    await service.restart();
    assert.equal(fs.readFileSync(secretFile, 'utf8'), secret);
    await service.ok('GET', '/api/users/me', { token: session.accessToken });
  });

  it('creates the first administrator once and never overwrites a later password', async (t) => {
    const service = await startService(t);
    const admin = await service.loginAdmin();
    await service.ok('POST', '/api/auth/change-password', {
      token: admin.accessToken,
      body: { currentPassword: adminCredentials.password, newPassword: 'Changed-Pass-9' },
    });
    await service.restart();
    const old = await service.call('POST', '/api/auth/login', { body: adminCredentials });
    assert.equal(old.status, 401);
    const fresh = await service.ok<{ user: { role: string } }>('POST', '/api/auth/login', {
      body: { email: adminCredentials.email, password: 'Changed-Pass-9' },
    });
    assert.equal(fresh.user.role, 'Admin');
  });

  it('never writes passwords or tokens into the data directory in clear', async (t) => {
    // The data directory holds the database only when it is the SQLite file.
    const service = await TestService.start({ databaseUrl: undefined });
    t.after(() => service.stop());
    const session = await service.register('Secretive');
    await service.restart();
    const stored = fs
      .readdirSync(service.config.dataDir)
      .map((file) => fs.readFileSync(path.join(service.config.dataDir, file)).toString('latin1'))
      .join('');
    for (const secret of ['Grace-4-all', adminCredentials.password, session.refreshToken]) {
      assert.ok(!stored.includes(secret), 'a secret was stored in clear');
    }
    assert.ok(stored.includes(session.user.email), 'the check reads the real database');
  });
});
