import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, it, type TestContext } from 'node:test';
import { loadConfig } from '../src/config.js';
import { adminCredentials, TestService } from './helpers.js';

const mainScript = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../src/main.js');

interface RunResult {
  firstLine: string;
  stderr: string;
  code: number | null;
}

/** Starts the real entry point and sends SIGTERM the moment it has said its first line. */
function runService(env: Record<string, string>): Promise<RunResult> {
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

/** Runs the service on port 0 in a fresh data directory that is removed afterwards. */
async function runInFreshDataDir(env: Record<string, string> = {}): Promise<RunResult> {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kovalin-start-'));
  try {
    return await runService({
      KOVALIN_ACCOUNT_PORT: '0',
      KOVALIN_ACCOUNT_DATA_DIR: dataDir,
      ...env,
    });
  } finally {
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

describe('start-up', () => {
  it('reads defaults and settings from the environment', () => {
    const defaults = loadConfig({});
    assert.equal(defaults.host, '127.0.0.1');
    assert.equal(defaults.port, 5757);
    assert.match(defaults.dataDir, /services[\\/]account[\\/]\.data$/);
    assert.equal(defaults.adminSeed, undefined);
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

  const badSettings: [Record<string, string>, RegExp][] = [
    [{ KOVALIN_ACCOUNT_PORT: '70000' }, /KOVALIN_ACCOUNT_PORT must be a port number/],
    [{ KOVALIN_ADMIN_EMAIL: 'a@b.test' }, /must be set together/],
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
    const service = await startService(t);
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
