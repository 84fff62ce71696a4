import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, it, type TestContext } from 'node:test';
import { identityKey, identityProof, newChallenge } from '../src/health/proof.js';
import { TestService } from './helpers.js';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../..');
const launchScript = path.join(repoRoot, 'scripts/launch.sh');

/** Stands in for the desktop app: asks the address it was handed for a proof, and reports. */
const reportingApp = `#!/bin/sh
health=$(curl --silent --max-time 5 "$KOVALIN_API_BASE_URL/health?challenge=$KOVALIN_TEST_CHALLENGE")
printf '%s\\n' "$KOVALIN_API_BASE_URL" "$KOVALIN_BIBLE_API_BASE_URL" "$KOVALIN_SONG_PACK_API_BASE_URL" "$health" "$*" > "$KOVALIN_TEST_REPORT"
`;

interface Launch {
  code: number | null;
  stdout: string;
  stderr: string;
  api: string;
  bible: string;
  songPackApi: string;
  proof: unknown;
  args: string;
  challenge: string;
}

interface Home {
  folder: string;
  dataHome: string;
  serviceData: string;
}

function makeHome(t: TestContext): Home {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kovalin-launch-'));
  t.after(() => {
    fs.rmSync(folder, { recursive: true, force: true });
  });
  const app = path.join(folder, 'app.sh');
  fs.writeFileSync(app, reportingApp, { mode: 0o755 });
  const dataHome = path.join(folder, 'data');
  return {
    folder,
    dataHome,
    serviceData: path.join(dataHome, 'app.kovalin.desktop', 'account-service'),
  };
}

/** Runs the real launcher, as another user's default umask would, with the reporting app. */
function launch(home: Home, port: number): Promise<Launch> {
  const report = path.join(home.folder, 'report.txt');
  const challenge = newChallenge();
  const child = spawn(
    'bash',
    ['-c', 'umask 022; exec bash "$0" "$@"', launchScript, 'kovalin://app/#/plans/7'],
    {
      env: {
        PATH: process.env.PATH ?? '',
        HOME: home.folder,
        XDG_DATA_HOME: home.dataHome,
        DISPLAY: ':kovalin-test',
        KOVALIN_BINARY: path.join(home.folder, 'app.sh'),
        KOVALIN_ACCOUNT_PORT: String(port),
        KOVALIN_TEST_REPORT: report,
        KOVALIN_TEST_CHALLENGE: challenge,
      },
    },
  );
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (chunk: Buffer) => (stdout += chunk.toString()));
  child.stderr.on('data', (chunk: Buffer) => (stderr += chunk.toString()));
  return new Promise((resolve) => {
    child.on('close', (code) => {
      const [api = '', bible = '', songPackApi = '', health = '', args = ''] = fs.existsSync(report)
        ? fs.readFileSync(report, 'utf8').split('\n')
        : [];
      const proof = health === '' ? undefined : (JSON.parse(health) as { proof?: unknown }).proof;
      resolve({ code, stdout, stderr, api, bible, songPackApi, proof, args, challenge });
    });
  });
}

async function listen(t: TestContext, handler: http.RequestListener): Promise<number> {
  const server = http.createServer(handler);
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  t.after(() => new Promise((resolve) => server.close(resolve)));
  return (server.address() as AddressInfo).port;
}

/** A port nothing listens on any more. */
async function freePort(): Promise<number> {
  const server = http.createServer();
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  await new Promise((resolve) => server.close(resolve));
  return port;
}

async function runningService(t: TestContext, dataDir: string): Promise<number> {
  const service = await TestService.start({ dataDir });
  t.after(() => service.stop());
  return Number(new URL(service.baseUrl).port);
}

/** Answers every request by asking the real service at `port`, as a relaying stranger would. */
function relayTo(port: number): http.RequestListener {
  return (request, response) => {
    http.get({ host: '127.0.0.1', port, path: request.url, agent: false }, (answer) => {
      response.writeHead(answer.statusCode ?? 502, { 'content-type': 'application/json' });
      answer.pipe(response);
    });
  };
}

/** The address the app was handed is a service holding this user's identity key. */
function assertHandedOwnService(home: Home, run: Launch): void {
  const port = Number(new URL(run.api).port);
  const expected = identityProof(identityKey(home.serviceData), run.challenge, {
    address: '127.0.0.1',
    port,
  });
  assert.equal(run.proof, expected, `${run.stdout}\n${run.stderr}`);
  assert.deepEqual(
    [run.bible, run.songPackApi, run.args, run.code],
    [`${run.api}/bible`, `${run.api}/songpacks/api`, 'kovalin://app/#/plans/7', 0],
  );
}

describe('desktop launcher', () => {
  it('starts its own service on the usual port when nothing answers there, in private folders', async (t) => {
    const home = makeHome(t);
    const port = await freePort();
    const run = await launch(home, port);
    assert.equal(run.api, `http://127.0.0.1:${port}`, run.stderr);
    assertHandedOwnService(home, run);
    const modes = [
      path.join(home.dataHome, 'app.kovalin.desktop'),
      home.serviceData,
      path.join(home.serviceData, 'kovalin-account.db'),
      path.join(home.serviceData, 'identity-key'),
      path.join(home.serviceData, 'jwt-secret'),
    ].map((file) => (fs.statSync(file).mode & 0o777).toString(8));
    assert.deepEqual(modes, ['700', '700', '600', '600', '600']);
  });

  it("uses this user's service already on the usual port", async (t) => {
    const home = makeHome(t);
    const port = await runningService(t, home.serviceData);
    const run = await launch(home, port);
    assert.equal(run.api, `http://127.0.0.1:${port}`);
    assert.match(run.stdout, /Using this user's local account service/);
    assertHandedOwnService(home, run);
  });

  const strangers: [string, (t: TestContext, home: Home) => Promise<number>][] = [
    [
      'a server that answers anything',
      (t) =>
        listen(t, (_request, response) => {
          response.writeHead(200, { 'content-type': 'application/json' });
          response.end(JSON.stringify({ status: 'ok', proof: '0'.repeat(64) }));
        }),
    ],
    [
      "another user's service",
      async (t, home) => runningService(t, path.join(home.folder, 'other')),
    ],
    [
      "a stranger relaying to this user's service on another port",
      async (t, home) => listen(t, relayTo(await runningService(t, home.serviceData))),
    ],
  ];
  for (const [label, occupy] of strangers) {
    it(`refuses ${label} on the usual port and hands the app a service of its own`, async (t) => {
      const home = makeHome(t);
      const port = await occupy(t, home);
      const run = await launch(home, port);
      assert.notEqual(run.api, `http://127.0.0.1:${port}`);
      assert.match(run.stderr, /is not this user's account service: starting a private one/);
      assertHandedOwnService(home, run);
    });
  }
});
