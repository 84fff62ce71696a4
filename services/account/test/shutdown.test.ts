import assert from 'node:assert/strict';
import http from 'node:http';
import { after, before, describe, it } from 'node:test';
import { WebSocket } from 'ws';
import type { Session } from './helpers.js';
import { testServerUrl, throwAwayDatabase, type ThrowAwayDatabase } from './postgres.js';
import { ServiceProcess } from './processes.js';

const separator = '\u001e';

/** A hub client past its handshake; collects every record the hub sends after it. */
async function hubClient(service: ServiceProcess, session: Session) {
  const url = `${service.baseUrl.replace('http', 'ws')}/hubs/collaboration?access_token=${encodeURIComponent(session.accessToken)}`;
  const socket = new WebSocket(url);
  const records: unknown[] = [];
  const handshake = new Promise<void>((resolve) => {
    socket.once('message', () => {
      socket.on('message', (data: Buffer) => {
        for (const record of data.toString('utf8').split(separator).filter(Boolean)) {
          records.push(JSON.parse(record));
        }
      });
      resolve();
    });
  });
  await new Promise((resolve) => socket.once('open', resolve));
  socket.send(`{"protocol":"json","version":1}${separator}`);
  await handshake;
  const closed = new Promise<unknown[]>((resolve) => {
    socket.once('close', () => {
      resolve(records);
    });
  });
  return { closed };
}

/**
 * A registration whose headers the service has taken (it answered 100 Continue) and whose body
 * is sent only when `sendBody` is called: a request certainly in flight.
 */
async function registrationInFlight(service: ServiceProcess) {
  const body = JSON.stringify({
    email: 'late.arrival@kovalin.test',
    password: 'Grace-4-all',
    displayName: 'Late arrival',
  });
  const request = http.request(`${service.baseUrl}/api/auth/register`, {
    method: 'POST',
    agent: false,
    headers: {
      'content-type': 'application/json',
      'content-length': Buffer.byteLength(body),
      expect: '100-continue',
    },
  });
  const status = new Promise<number>((resolve, reject) => {
    request.on('response', (response) => {
      response.resume();
      resolve(response.statusCode ?? 0);
    });
    request.on('error', reject);
  });
  await new Promise((resolve) => request.once('continue', resolve));
  return {
    status,
    sendBody: () => {
      request.end(body);
    },
  };
}

describe('readiness and graceful shutdown', () => {
  let database: ThrowAwayDatabase | undefined;
  let service: ServiceProcess;

  before(async () => {
    database = testServerUrl === undefined ? undefined : await throwAwayDatabase(testServerUrl);
    service = await ServiceProcess.start(database?.url);
  });

  after(async () => {
    await service.stop();
    await database?.drop();
  });

  it('says it is ready while its database answers', async () => {
    assert.deepEqual(await service.ok('GET', '/health/ready'), { status: 'ready' });
  });

  it('on SIGTERM finishes the request in flight, tells hub clients to reconnect elsewhere and exits 0', async () => {
    const hub = await hubClient(service, await service.register('Tychicus'));
    const registration = await registrationInFlight(service);
    const exit = service.stop();
    const hubRecords = await hub.closed;
    registration.sendBody();
    assert.equal(await registration.status, 201);
    assert.deepEqual(hubRecords, [
      { type: 7, error: 'The server is shutting down.', allowReconnect: true },
    ]);
    assert.equal(await exit, 0);
  });
});

describe(
  'readiness without the database',
  { skip: testServerUrl === undefined ? 'needs a PostgreSQL server' : false },
  () => {
    it('says it is not ready once its PostgreSQL database is gone', async () => {
      const database = await throwAwayDatabase(testServerUrl ?? '');
      const service = await ServiceProcess.start(database.url);
      try {
        await database.drop();
        const reply = await service.call('GET', '/health/ready');
        assert.deepEqual(
          [reply.status, reply.body],
          [503, { title: 'Not ready', description: 'The service cannot reach its database.' }],
        );
      } finally {
        await service.stop();
      }
    });
  },
);
