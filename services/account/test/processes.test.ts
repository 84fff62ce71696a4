import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { HubConnectionBuilder, LogLevel, type HubConnection } from '@microsoft/signalr';
import pg from 'pg';
import { migrations } from '../src/db/migrations.js';
import { adminCredentials, type Session } from './helpers.js';
import { testServerUrl, throwAwayDatabase, type ThrowAwayDatabase } from './postgres.js';
import { ServiceProcess } from './processes.js';

const needsServer =
  testServerUrl === undefined ? 'needs a PostgreSQL server (bash scripts/with-postgres.sh)' : false;

interface HubEvent {
  planId: string;
  userId: string;
  verseRef?: string;
  progress?: unknown;
  annotation?: unknown;
}

/** Resolves with the next event of that name; the time-out only keeps a broken relay from hanging the run. */
function nextEvent(connection: HubConnection, name: string): Promise<HubEvent> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      reject(new Error(`no ${name} event arrived`));
    }, 5000);
    const handler = (event: HubEvent) => {
      clearTimeout(timer);
      connection.off(name, handler);
      resolve(event);
    };
    connection.on(name, handler);
  });
}

async function query<T extends pg.QueryResultRow>(url: string, sql: string): Promise<T[]> {
  const client = new pg.Client({ connectionString: url });
  await client.connect();
  try {
    return (await client.query<T>(sql)).rows;
  } finally {
    await client.end();
  }
}

describe('two service processes on one PostgreSQL database', { skip: needsServer }, () => {
  let database: ThrowAwayDatabase;
  let first: ServiceProcess;
  let second: ServiceProcess;
  let owner: Session;
  let member: Session;
  let planId: string;
  const open: HubConnection[] = [];

  const connect = async (service: ServiceProcess, session: Session): Promise<HubConnection> => {
    const connection = new HubConnectionBuilder()
      .withUrl(`${service.baseUrl}/hubs/collaboration`, {
        accessTokenFactory: () => session.accessToken,
      })
      .configureLogging(LogLevel.None)
      .build();
    open.push(connection);
    await connection.start();
    await connection.invoke('JoinPlan', planId);
    return connection;
  };

  before(async () => {
    database = await throwAwayDatabase(testServerUrl ?? '');
    [first, second] = await Promise.all([
      ServiceProcess.start(database.url),
      ServiceProcess.start(database.url),
    ]);
    owner = await first.register('Priscilla');
    member = await second.register('Aquila');
    const plan = await first.ok<{ id: string }>('POST', '/api/plans', {
      token: owner.accessToken,
      body: { title: 'Romans together', description: null, isPublic: true },
    });
    planId = plan.id;
    await first.ok('POST', `/api/plans/${planId}/days`, {
      token: owner.accessToken,
      body: { dayNumber: 1, title: 'Called', verseRefs: ['ROM.1.1'] },
    });
    await first.ok('POST', `/api/plans/${planId}/publish`, { token: owner.accessToken });
    await second.ok('POST', `/api/plans/${planId}/join`, { token: member.accessToken });
  });

  after(async () => {
    await Promise.all(open.map((connection) => connection.stop()));
    await Promise.all([first.stop(), second.stop()]);
    await database.drop();
  });

  it('made one administrator, though both processes started with the setting at once', async () => {
    const admins = await query<{ email: string }>(
      database.url,
      "SELECT email FROM users WHERE role = 'Admin'",
    );
    assert.deepEqual(admins, [{ email: adminCredentials.email }]);
  });

  it('carries progress and the live verse between plan members on different processes', async () => {
    const onFirst = await connect(first, owner);
    const onSecond = await connect(second, member);
    const progress = nextEvent(onSecond, 'ProgressUpdated');
    await onFirst.invoke('BroadcastProgress', planId, { day: 1 });
    assert.deepEqual(await progress, {
      planId,
      userId: owner.user.id,
      displayName: 'Priscilla',
      progress: { day: 1 },
    });
    const verse = nextEvent(onFirst, 'PresenterVerseChanged');
    await onSecond.invoke('PushPresenterVerse', planId, 'ROM.1.16');
    assert.equal((await verse).verseRef, 'ROM.1.16');
    await second.ok('POST', `/api/plans/${planId}/progress`, {
      token: member.accessToken,
      body: { dayNumber: 1 },
    });
    const plan = await first.ok<{ participants: { userId: string; currentDay: number }[] }>(
      'GET',
      `/api/plans/${planId}`,
      { token: owner.accessToken },
    );
    assert.deepEqual(
      plan.participants.map(({ userId, currentDay }) => ({ userId, currentDay })),
      [{ userId: member.user.id, currentDay: 1 }],
    );
  });

  it('carries a message too large for one notification by reference to a stored row', async () => {
    const onFirst = await connect(first, owner);
    const onSecond = await connect(second, member);
    const annotation = { text: 'grace '.repeat(5000) };
    const received = nextEvent(onSecond, 'AnnotationReceived');
    await onFirst.invoke('BroadcastAnnotation', planId, 'ROM.5.8', annotation);
    assert.deepEqual((await received).annotation, annotation);
  });

  it('ends a member’s hub connection on the other process when their sessions are revoked', async () => {
    const onSecond = await connect(second, member);
    const closed = new Promise<Error | undefined>((resolve) => {
      onSecond.onclose(resolve);
    });
    const admin = await first.loginAdmin();
    await first.ok('POST', `/api/admin/users/${member.user.id}/revoke-sessions`, {
      token: admin.accessToken,
    });
    assert.match(String(await closed), /Your session has ended/);
    member = await second.ok<Session>('POST', '/api/auth/login', {
      body: { email: member.user.email, password: 'Grace-4-all' },
    });
  });

  it('counts sign-in attempts for one account on both processes against one limit', async () => {
    const attempt = (service: ServiceProcess) =>
      service.call('POST', '/api/auth/login', {
        body: { email: owner.user.email, password: 'Not-the-password-1' },
      });
    const statuses: number[] = [];
    for (let i = 0; i < 10; i += 1)
      statuses.push((await attempt(i % 2 === 0 ? first : second)).status);
    statuses.push((await attempt(first)).status, (await attempt(second)).status);
    assert.deepEqual(statuses, [...Array<number>(10).fill(401), 429, 429]);
  });
});

describe(
  'processes starting together on an empty PostgreSQL database',
  { skip: needsServer },
  () => {
    it('migrate it once and all serve', async () => {
      const database = await throwAwayDatabase(testServerUrl ?? '');
      try {
        const services = await Promise.all([1, 2, 3].map(() => ServiceProcess.start(database.url)));
        const health = await Promise.all(
          services.map((service) => service.ok('GET', '/health/ready')),
        );
        await Promise.all(services.map((service) => service.stop()));
        assert.deepEqual(health, [{ status: 'ready' }, { status: 'ready' }, { status: 'ready' }]);
        const versions = await query<{ version: number }>(
          database.url,
          'SELECT version FROM schema_migrations ORDER BY version',
        );
        assert.deepEqual(
          versions,
          migrations.map(({ version }) => ({ version })),
        );
      } finally {
        await database.drop();
      }
    });
  },
);
