import assert from 'node:assert/strict';
import { after, afterEach, before, describe, it } from 'node:test';
import {
  HubConnectionBuilder,
  HubConnectionState,
  LogLevel,
  type HubConnection,
} from '@microsoft/signalr';
import { WebSocket } from 'ws';
import { RecordBuffer } from '../src/hub/protocol.js';
import { TestService, type Session } from './helpers.js';

interface HubEvent {
  planId: string;
  userId: string;
  displayName: string;
  verseRef?: string;
  progress?: unknown;
  annotation?: unknown;
}

const separator = '\u001e';

/** Resolves with the next event of that name; the time-out only keeps a broken hub from hanging the run. */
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

function reconnected(connection: HubConnection): Promise<void> {
  return new Promise((resolve) => {
    connection.onreconnected(() => {
      resolve();
    });
  });
}

describe('collaboration hub', () => {
  let service: TestService;
  let owner: Session;
  let member: Session;
  let outsider: Session;
  let planId: string;
  const open: HubConnection[] = [];

  const connect = async (session: Session | null): Promise<HubConnection> => {
    const connection = new HubConnectionBuilder()
      .withUrl(`${service.baseUrl}/hubs/collaboration`, {
        accessTokenFactory: () => session?.accessToken ?? '',
      })
      .withAutomaticReconnect([0, 200, 500, 1000, 2000])
      .configureLogging(LogLevel.None)
      .build();
    open.push(connection);
    await connection.start();
    return connection;
  };

  before(async () => {
    service = await TestService.start();
    owner = await service.register('Paul');
    member = await service.register('Silas');
    outsider = await service.register('Demas');
    const plan = await service.ok<{ id: string }>('POST', '/api/plans', {
      token: owner.accessToken,
      body: { title: 'Acts together', description: null, isPublic: true },
    });
    planId = plan.id;
    await service.ok('POST', `/api/plans/${planId}/days`, {
      token: owner.accessToken,
      body: { dayNumber: 1, title: 'Pentecost', verseRefs: ['ACT.2.1'] },
    });
    await service.ok('POST', `/api/plans/${planId}/publish`, { token: owner.accessToken });
    await service.ok('POST', `/api/plans/${planId}/join`, { token: member.accessToken });
  });
  afterEach(async () => {
    await Promise.all(open.splice(0).map((connection) => connection.stop()));
  });
  after(() => service.stop());

  it('announces joins and carries a presenter verse to the other members of the plan', async () => {
    const presenter = await connect(owner);
    const follower = await connect(member);
    await follower.invoke('JoinPlan', planId);
    const joined = nextEvent(follower, 'UserJoined');
    await presenter.invoke('JoinPlan', planId);
    assert.deepEqual(await joined, { planId, userId: owner.user.id, displayName: 'Paul' });

    const verse = nextEvent(follower, 'PresenterVerseChanged');
    await presenter.invoke('PushPresenterVerse', planId, 'Acts.2.1');
    assert.deepEqual(await verse, {
      planId,
      userId: owner.user.id,
      displayName: 'Paul',
      verseRef: 'Acts.2.1',
    });

    const progress = nextEvent(presenter, 'ProgressUpdated');
    await follower.invoke('BroadcastProgress', planId, { currentDay: 1 });
    assert.deepEqual((await progress).progress, { currentDay: 1 });

    const annotation = nextEvent(presenter, 'AnnotationReceived');
    await follower.invoke('BroadcastAnnotation', planId, 'ACT.2.1', { colour: 'amber' });
    const received = await annotation;
    assert.deepEqual([received.verseRef, received.annotation], ['ACT.2.1', { colour: 'amber' }]);

    const left = nextEvent(follower, 'UserLeft');
    await presenter.invoke('LeavePlan', planId);
    assert.equal((await left).userId, owner.user.id);
  });

  it('refuses plans to non-members and sending to plans not joined', async () => {
    const stranger = await connect(outsider);
    await assert.rejects(
      stranger.invoke('JoinPlan', planId),
      /Only members of this plan can join it\./,
    );
    await assert.rejects(
      stranger.invoke('PushPresenterVerse', planId, 'Acts.2.1'),
      /Join the plan before sending to it\./,
    );
    await assert.rejects(stranger.invoke('JoinPlan', 'no-such-plan'), /Only members/);
    await assert.rejects(stranger.invoke('Shout', planId), /Unknown hub method 'Shout'\./);
    await assert.rejects(stranger.invoke('JoinPlan'), /Invalid arguments for JoinPlan\./);
    assert.equal(stranger.state, HubConnectionState.Connected);
  });

  const departures: [string, (planPath: string, leaver: Session) => Promise<unknown>][] = [
    [
      'leaves the plan',
      (planPath, leaver) => service.ok('POST', `${planPath}/leave`, { token: leaver.accessToken }),
    ],
    [
      'is removed by the owner',
      (planPath, leaver) =>
        service.ok('DELETE', `${planPath}/members/${leaver.user.id}`, {
          token: owner.accessToken,
        }),
    ],
  ];
  for (const [label, depart] of departures) {
    it(`stops carrying a plan's messages to someone who ${label}`, async () => {
      const leaver = await service.register('Tychicus');
      const planPath = `/api/plans/${planId}`;
      await service.ok('POST', `${planPath}/join`, { token: leaver.accessToken });
      const presenter = await connect(owner);
      const departing = await connect(leaver);
      await departing.invoke('JoinPlan', planId);
      await presenter.invoke('JoinPlan', planId);

      const left = nextEvent(presenter, 'UserLeft');
      await depart(planPath, leaver);
      assert.equal((await left).userId, leaver.user.id);
      await assert.rejects(
        departing.invoke('BroadcastProgress', planId, { currentDay: 1 }),
        /Join the plan before sending to it\./,
      );
      await assert.rejects(departing.invoke('JoinPlan', planId), /Only members/);
    });
  }

  it('refuses connections without a valid access token', async () => {
    await assert.rejects(connect(null));
    await assert.rejects(connect({ ...owner, accessToken: 'forged' }));
  });

  it('reconnects after the service restarts, and the re-joined plan receives again', async () => {
    const presenter = await connect(owner);
    const follower = await connect(member);
    await follower.invoke('JoinPlan', planId);
    await presenter.invoke('JoinPlan', planId);
    const back = Promise.all([reconnected(presenter), reconnected(follower)]);
    await service.restart({ samePort: true });
    await back;
    await follower.invoke('JoinPlan', planId);
    await presenter.invoke('JoinPlan', planId);
    const verse = nextEvent(follower, 'PresenterVerseChanged');
    await presenter.invoke('PushPresenterVerse', planId, 'Acts.2.4');
    assert.equal((await verse).verseRef, 'Acts.2.4');
  });

  it('closes the connections of a user whose sessions are revoked, without reconnecting', async () => {
    const follower = await connect(member);
    const closed = new Promise<Error | undefined>((resolve) => {
      follower.onclose(resolve);
    });
    const admin = await service.loginAdmin();
    await service.ok('POST', `/api/admin/users/${member.user.id}/revoke-sessions`, {
      token: admin.accessToken,
    });
    assert.match(String(await closed), /Your session has ended/);
    assert.equal(follower.state, HubConnectionState.Disconnected);
    member = await service.ok<Session>('POST', '/api/auth/login', {
      body: { email: member.user.email, password: 'Grace-4-all' },
    });
  });

  it('accepts the access token as the access_token query value, as browsers send it', async () => {
    const url = `${service.baseUrl.replace('http', 'ws')}/hubs/collaboration?access_token=${encodeURIComponent(owner.accessToken)}`;
    const socket = new WebSocket(url, { headers: { origin: 'kovalin://app' } });
    const frames: string[] = [];
    const received = (count: number) =>
      new Promise<void>((resolve) => {
        const check = () => {
          if (frames.length >= count) resolve();
          else setTimeout(check, 10);
        };
        check();
      });
    socket.on('message', (data) => {
      frames.push((data as Buffer).toString('utf8'));
    });
    await new Promise((resolve) => socket.once('open', resolve));
    socket.send(`{"protocol":"json","version":1}${separator}`);
    await received(1);
    assert.equal(frames[0], `{}${separator}`);
    socket.send(
      `{"type":1,"invocationId":"7","target":"JoinPlan","arguments":["${planId}"]}${separator}`,
    );
    await received(2);
    assert.deepEqual(JSON.parse(frames[1]?.slice(0, -1) ?? ''), {
      type: 3,
      invocationId: '7',
      result: null,
    });
    socket.close();
  });

  it('refuses a WebSocket from a foreign origin', async () => {
    const url = `${service.baseUrl.replace('http', 'ws')}/hubs/collaboration?access_token=${encodeURIComponent(owner.accessToken)}`;
    const socket = new WebSocket(url, { headers: { origin: 'https://elsewhere.example' } });
    const status = await new Promise<number | undefined>((resolve) => {
      socket.once('unexpected-response', (_request, response) => {
        resolve(response.statusCode);
      });
      socket.once('open', () => {
        resolve(undefined);
      });
      socket.once('error', () => {
        resolve(undefined);
      });
    });
    assert.equal(status, 403);
  });

  it(
    'closes a connection whose unfinished message passes the frame limit',
    { timeout: 10_000 },
    async () => {
      const url = `${service.baseUrl.replace('http', 'ws')}/hubs/collaboration?access_token=${encodeURIComponent(owner.accessToken)}`;
      const socket = new WebSocket(url, { headers: { origin: 'kovalin://app' } });
      const frames: string[] = [];
      socket.on('message', (data) => {
        frames.push((data as Buffer).toString('utf8'));
      });
      const closed = new Promise<number>((resolve) => {
        socket.once('close', resolve);
      });
      await new Promise((resolve) => socket.once('open', resolve));
      socket.send(`{"protocol":"json","version":1}${separator}`);
      // Each frame is within the per-frame limit; together they never end a record.
      const piece = 'x'.repeat(16 * 1024);
      for (let i = 0; i < 6; i++) socket.send(piece);
      assert.equal(await closed, 1000);
      assert.deepEqual(JSON.parse(frames.at(-1)?.slice(0, -1) ?? ''), {
        type: 7,
        error: 'The hub received a message larger than it accepts.',
        allowReconnect: false,
      });
    },
  );
});

describe('hub record buffer', () => {
  const cases: [string, string[], string[][]][] = [
    ['whole records in one frame', [`a${separator}b${separator}`], [['a', 'b']]],
    ['a record over three frames', ['{"ty', 'pe":6', `}${separator}`], [[], [], ['{"type":6}']]],
    [
      'a record ending a frame and the next starting it',
      [`a${separator}b`, `c${separator}`],
      [['a'], ['bc']],
    ],
    ['empty records between separators', [`${separator}${separator}a${separator}`], [['a']]],
  ];
  for (const [label, pieces, expected] of cases) {
    it(`splits ${label}`, () => {
      const buffer = new RecordBuffer(1024);
      assert.deepEqual(
        pieces.map((piece) => buffer.push(piece)),
        expected,
      );
    });
  }

  it('refuses an unfinished tail past the limit, counted in bytes, and accepts one at it', () => {
    const atLimit = new RecordBuffer(8);
    assert.deepEqual([atLimit.push('1234'), atLimit.push('5678')], [[], []]);
    assert.equal(atLimit.push('9'), null);
    // "é" is two bytes in UTF-8.
    assert.equal(new RecordBuffer(8).push('éééé9'), null);
    const finished = new RecordBuffer(8);
    assert.deepEqual(finished.push(`12345678${separator}12345678`), ['12345678']);
  });
});
