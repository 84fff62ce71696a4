#!/usr/bin/env node
// Load benchmark of the local account service: simulated clients sign in, then create, list,
// update and delete notes in a loop over loopback. Prints the error count and latency figures.
//
//   node bench/account-load.mjs [--clients 200] [--seconds 60]
//
// Needs the built service (npm --prefix services/account ci && npm --prefix services/account run build).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const serviceMain = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  '../services/account/dist/src/main.js',
);
const password = 'Bench-mark-42';

function option(name, fallback) {
  const index = process.argv.indexOf(`--${name}`);
  const value = index < 0 ? fallback : Number(process.argv[index + 1]);
  if (!Number.isInteger(value) || value <= 0) {
    throw new Error(`--${name} needs a positive whole number`);
  }
  return value;
}

/** Starts the service on a free loopback port with a throw-away data directory. */
function startService(dataDir) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [serviceMain], {
      env: {
        ...process.env,
        KOVALIN_ACCOUNT_PORT: '0',
        KOVALIN_ACCOUNT_HOST: '127.0.0.1',
        KOVALIN_ACCOUNT_DATA_DIR: dataDir,
      },
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    let output = '';
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /listening on (http:\/\/[^\s]+)/.exec(output);
      if (match) resolve({ child, baseUrl: match[1] });
    });
    child.on('exit', (code) => reject(new Error(`the service exited early (code ${code})`)));
  });
}

/** A client keeps one connection open, as the app does. */
function makeClient(baseUrl) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  return {
    token: '',
    request(method, urlPath, body) {
      const payload = body === undefined ? undefined : JSON.stringify(body);
      const headers = {};
      if (this.token) headers.authorization = `Bearer ${this.token}`;
      if (payload !== undefined) headers['content-type'] = 'application/json';
      return new Promise((resolve, reject) => {
        const req = http.request(baseUrl + urlPath, { method, headers, agent }, (res) => {
          let text = '';
          res.setEncoding('utf8');
          res.on('data', (chunk) => (text += chunk));
          res.on('end', () =>
            resolve({ status: res.statusCode, body: text ? JSON.parse(text) : undefined }),
          );
        });
        req.on('error', reject);
        req.end(payload);
      });
    },
    close() {
      agent.destroy();
    },
  };
}

async function inBatches(count, batchSize, task) {
  for (let start = 0; start < count; start += batchSize) {
    const batch = [];
    for (let i = start; i < Math.min(count, start + batchSize); i++) batch.push(task(i));
    await Promise.all(batch);
  }
}

function percentile(sorted, fraction) {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];
}

async function main() {
  const clients = option('clients', 200);
  const seconds = option('seconds', 60);
  if (!fs.existsSync(serviceMain)) {
    throw new Error(
      'build the service first: npm --prefix services/account ci && npm --prefix services/account run build',
    );
  }
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kovalin-account-bench-'));
  const { child, baseUrl } = await startService(dataDir);
  const latencies = new Map();
  let errors = 0;
  const errorSamples = new Map();

  const timed = async (client, operation, method, urlPath, body) => {
    const started = process.hrtime.bigint();
    try {
      const reply = await client.request(method, urlPath, body);
      const list = latencies.get(operation) ?? [];
      list.push(Number(process.hrtime.bigint() - started) / 1e6);
      latencies.set(operation, list);
      if (reply.status >= 400) {
        errors += 1;
        errorSamples.set(
          `${operation} ${reply.status}`,
          (errorSamples.get(`${operation} ${reply.status}`) ?? 0) + 1,
        );
      }
      return reply;
    } catch (error) {
      errors += 1;
      errorSamples.set(
        `${operation} ${error.code ?? error.message}`,
        (errorSamples.get(`${operation} ${error.code ?? error.message}`) ?? 0) + 1,
      );
      return { status: 0, body: undefined };
    }
  };

  try {
    console.log(`Service at ${baseUrl}; registering ${clients} accounts (not timed)...`);
    const pool = Array.from({ length: clients }, () => makeClient(baseUrl));
    await inBatches(clients, 8, async (i) => {
      const reply = await pool[i].request('POST', '/api/auth/register', {
        email: `bench${i}@kovalin.test`,
        password,
        displayName: `Bench ${i}`,
      });
      if (reply.status !== 201) throw new Error(`registration failed with ${reply.status}`);
    });

    console.log(`Running ${clients} concurrent clients for ${seconds} s...`);
    const deadline = Date.now() + seconds * 1000;
    const started = Date.now();
    await Promise.all(
      pool.map(async (client, i) => {
        const login = await timed(client, 'sign-in', 'POST', '/api/auth/login', {
          email: `bench${i}@kovalin.test`,
          password,
        });
        if (login.status !== 200) return;
        client.token = login.body.accessToken;
        while (Date.now() < deadline) {
          const created = await timed(client, 'create', 'POST', '/api/notes', {
            verseRef: 'JHN.3.16',
            content: 'For God so loved the world',
            tags: ['bench'],
            isShared: false,
          });
          await timed(client, 'list', 'GET', '/api/notes');
          if (created.status !== 201) continue;
          await timed(client, 'update', 'PUT', `/api/notes/${created.body.id}`, {
            content: 'He gave his Son',
            tags: ['bench'],
            isShared: false,
          });
          await timed(client, 'delete', 'DELETE', `/api/notes/${created.body.id}`);
        }
      }),
    );
    const elapsed = (Date.now() - started) / 1000;
    pool.forEach((client) => client.close());

    const all = [...latencies.values()].flat().sort((a, b) => a - b);
    const line = (name, list) =>
      `${name.padEnd(9)} ${String(list.length).padStart(8)}  p50 ${percentile(list, 0.5).toFixed(2).padStart(8)} ms  p99 ${percentile(list, 0.99).toFixed(2).padStart(8)} ms`;
    console.log('');
    console.log(
      `clients ${clients}, duration ${elapsed.toFixed(1)} s, requests ${all.length}, throughput ${(all.length / elapsed).toFixed(0)} req/s`,
    );
    console.log(`errors ${errors}`);
    // Figures depend on what else the machine runs: show its load alongside them.
    console.log(
      `load average at the end (1 min) ${os.loadavg()[0].toFixed(2)} on ${os.cpus().length} cores`,
    );
    for (const [sample, count] of errorSamples) console.log(`  ${sample}: ${count}`);
    for (const [name, list] of latencies)
      console.log(
        line(
          name,
          list.sort((a, b) => a - b),
        ),
      );
    console.log(line('all', all));
  } finally {
    child.removeAllListeners('exit');
    child.kill('SIGTERM');
    await new Promise((resolve) => child.once('exit', resolve));
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`account-load: ${error.message}`);
  process.exit(1);
});
