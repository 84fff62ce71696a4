import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import {
  adminCredentials,
  decodeJwtPayload,
  type CallOptions,
  TestService,
  type ErrorBody,
  type Reply,
  type Session,
  type UserRecord,
} from './helpers.js';

const uuidPattern = /^[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe('authentication', () => {
  let service: TestService;
  before(async () => {
    service = await TestService.start();
  });
  after(() => service.stop());

  it('registers an account and answers tokens with the user record', async () => {
    const reply = await service.call<Session>('POST', '/api/auth/register', {
      body: { email: '  Ruth@Kovalin.Test ', password: 'Moab-road-4', displayName: ' Ruth ' },
    });
    assert.equal(reply.status, 201);
    const { user, accessToken, refreshToken } = reply.body;
    assert.match(user.id, uuidPattern);
    assert.deepEqual(
      { ...user, id: undefined, createdAt: undefined },
      {
        id: undefined,
        createdAt: undefined,
        email: 'ruth@kovalin.test',
        displayName: 'Ruth',
        role: 'Member',
        churchId: null,
        isEmailVerified: false,
        isActive: true,
      },
    );
    assert.ok(!Number.isNaN(Date.parse(user.createdAt)));
    const exp = decodeJwtPayload(accessToken).exp;
    assert.equal(typeof exp, 'number');
    assert.ok((exp as number) * 1000 > Date.now());
    assert.ok(refreshToken.length >= 32);
    const me = await service.ok<UserRecord>('GET', '/api/users/me', { token: accessToken });
    assert.equal(me.id, user.id);
  });

  const invalidRegistrations: [string, Record<string, unknown>, number, string][] = [
    ['a missing email', { password: 'Abcdefg1', displayName: 'A' }, 400, 'Email is required.'],
    [
      'a malformed email',
      { email: 'no-at-sign', password: 'Abcdefg1', displayName: 'A' },
      400,
      'Enter a valid email address.',
    ],
    [
      'a short password',
      { email: 'x@k.test', password: 'Abc1', displayName: 'A' },
      400,
      'Password must be at least 8 characters.',
    ],
    [
      'a password without a digit',
      { email: 'x@k.test', password: 'Abcdefgh', displayName: 'A' },
      400,
      'Password must contain uppercase, lowercase, and a digit.',
    ],
    [
      'a password of eight lower-case letters',
      { email: 'x@k.test', password: 'abcdefgh', displayName: 'A' },
      400,
      'Password must contain uppercase, lowercase, and a digit.',
    ],
    [
      'a blank display name',
      { email: 'x@k.test', password: 'Abcdefg1', displayName: '   ' },
      400,
      'Display name is required.',
    ],
    [
      'an email in use, in other letter case',
      { email: 'RUTH@kovalin.test', password: 'Abcdefg1', displayName: 'A' },
      409,
      'An account with this email already exists.',
    ],
  ];
  for (const [label, body, status, description] of invalidRegistrations) {
    it(`refuses registration with ${label}`, async () => {
      const reply = await service.call<ErrorBody>('POST', '/api/auth/register', { body });
      assert.equal(reply.status, status);
      assert.equal(reply.body.description, description);
      assert.equal(typeof reply.body.title, 'string');
    });
  }

  it('refuses a body that is not JSON with a clear description', async () => {
    const reply = await service.call<ErrorBody>('POST', '/api/auth/login', {
      headers: { 'content-type': 'application/json' },
    });
    assert.equal(reply.status, 400);
    const broken = await fetch(`${service.baseUrl}/api/auth/login`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: '{"email":',
    });
    assert.equal(broken.status, 400);
    assert.equal(
      ((await broken.json()) as ErrorBody).description,
      'The request body is not valid JSON.',
    );
  });

  it('signs in with the right password only, without telling which part was wrong', async () => {
    const session = await service.register('Naomi');
    const good = await service.call<Session>('POST', '/api/auth/login', {
      body: { email: session.user.email.toUpperCase(), password: 'Grace-4-all' },
    });
    assert.equal(good.status, 200);
    assert.equal(good.body.user.id, session.user.id);
    for (const body of [
      { email: session.user.email, password: 'Grace-4-none' },
      { email: 'nobody@kovalin.test', password: 'Grace-4-all' },
    ]) {
      const bad = await service.call<ErrorBody>('POST', '/api/auth/login', { body });
      assert.equal(bad.status, 401);
      assert.equal(bad.body.description, 'Invalid email or password.');
    }
  });

  it('rotates refresh tokens and revokes the family when a used token comes back', async () => {
    const first = await service.register('Boaz');
    const second = await service.ok<Session>('POST', '/api/auth/refresh', {
      body: { refreshToken: first.refreshToken },
    });
    assert.notEqual(second.refreshToken, first.refreshToken);
    assert.equal(second.user.id, first.user.id);
    await service.ok('GET', '/api/users/me', { token: second.accessToken });

    const replay = await service.call<ErrorBody>('POST', '/api/auth/refresh', {
      body: { refreshToken: first.refreshToken },
    });
    assert.equal(replay.status, 401);
    const successor = await service.call('POST', '/api/auth/refresh', {
      body: { refreshToken: second.refreshToken },
    });
    assert.equal(successor.status, 401, 'the whole family is revoked after re-use');
  });

  it('keeps other sign-ins of the same account working when one family is revoked', async () => {
    const session = await service.register('Obed');
    const other = await service.ok<Session>('POST', '/api/auth/login', {
      body: { email: session.user.email, password: 'Grace-4-all' },
    });
    await service.ok('POST', '/api/auth/refresh', { body: { refreshToken: session.refreshToken } });
    await service.call('POST', '/api/auth/refresh', {
      body: { refreshToken: session.refreshToken },
    });
    await service.ok('POST', '/api/auth/refresh', { body: { refreshToken: other.refreshToken } });
  });

  const unacceptedTokens: [string, (token: string) => string][] = [
    ['a forged signature', (token) => `${token.slice(0, -4)}AAAA`],
    ['a token that is not a JWT', () => 'not-a-token'],
    [
      'a token signed with another secret',
      () => 'eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ4Iiwic3YiOjEsImV4cCI6OTk5OTk5OTk5OX0.c2lnbmF0dXJl',
    ],
  ];
  for (const [label, tamper] of unacceptedTokens) {
    it(`answers 401 for ${label}`, async () => {
      const session = await service.register('Jesse');
      const reply = await service.call<ErrorBody>('GET', '/api/users/me', {
        token: tamper(session.accessToken),
      });
      assert.equal(reply.status, 401);
      assert.ok(reply.body.description.length > 0);
    });
  }

  it('accepts a token signed with the kept secret only until its exp', async () => {
    const session = await service.register('Eli');
    const claims = decodeJwtPayload(session.accessToken);
    const signed = service.signAccessToken.bind(service);
    const now = Math.floor(Date.now() / 1000);
    const status = async (token: string) =>
      (await service.call('GET', '/api/users/me', { token })).status;
    assert.equal(await status(signed({ ...claims, exp: now + 60 })), 200);
    assert.equal(await status(signed({ ...claims, exp: now - 1 })), 401);
    assert.equal(await status(signed({ ...claims, exp: String(now + 60) })), 401);
    assert.equal(
      await status(signed({ ...claims, exp: now + 60 }, { alg: 'none', typ: 'JWT' })),
      401,
    );
    assert.equal(await status(signed({ ...claims, sv: Number(claims.sv) + 1 })), 401);
  });

  const expiredAccessToken = (session: Session) =>
    service.signAccessToken({
      ...decodeJwtPayload(session.accessToken),
      exp: Math.floor(Date.now() / 1000) - 1,
    });

  it('logs out everywhere: access and refresh tokens stop working', async () => {
    const session = await service.register('David');
    const reply = await service.call('POST', '/api/auth/logout', {
      token: session.accessToken,
      body: {},
    });
    assert.equal(reply.status, 204);
    assert.equal(
      (await service.call('GET', '/api/users/me', { token: session.accessToken })).status,
      401,
    );
    const refresh = await service.call('POST', '/api/auth/refresh', {
      body: { refreshToken: session.refreshToken },
    });
    assert.equal(refresh.status, 401);
  });

  // A logout that cannot tell whom to sign out must not answer success: the client renews on 401
  // and repeats, so "Sign out everywhere" really revokes every device.
  const refusedLogouts: [string, (session: Session) => CallOptions][] = [
    ['an expired access token', (session) => ({ token: expiredAccessToken(session), body: {} })],
    ['a forged access token', (session) => ({ token: `${session.accessToken}x`, body: {} })],
    ['no access token and no refresh token', () => ({ body: {} })],
    [
      'a refresh token beside an expired access token',
      (session) => ({
        token: expiredAccessToken(session),
        body: { refreshToken: session.refreshToken },
      }),
    ],
  ];
  for (const [label, request] of refusedLogouts) {
    it(`answers a logout with ${label} with 401 and revokes nothing`, async () => {
      const session = await service.register('Absalom');
      const reply = await service.call<ErrorBody>('POST', '/api/auth/logout', request(session));
      assert.equal(reply.status, 401);
      assert.deepEqual(reply.body, {
        title: 'Not signed in',
        description: 'Your session is not valid. Please sign in again.',
      });
      await service.ok('GET', '/api/users/me', { token: session.accessToken });
      await service.ok('POST', '/api/auth/refresh', {
        body: { refreshToken: session.refreshToken },
      });
    });
  }

  it('signs out everywhere once the client renews after a 401 and repeats the logout', async () => {
    const session = await service.register('Nathan');
    const otherDevice = await service.ok<Session>('POST', '/api/auth/login', {
      body: { email: session.user.email, password: 'Grace-4-all' },
    });
    const logout = (token: string) => service.call('POST', '/api/auth/logout', { token, body: {} });
    assert.equal((await logout(expiredAccessToken(session))).status, 401);
    const renewed = await service.ok<Session>('POST', '/api/auth/refresh', {
      body: { refreshToken: session.refreshToken },
    });
    assert.equal((await logout(renewed.accessToken)).status, 204);
    for (const refreshToken of [renewed.refreshToken, otherDevice.refreshToken]) {
      const refresh = await service.call('POST', '/api/auth/refresh', { body: { refreshToken } });
      assert.equal(refresh.status, 401);
    }
  });

  it('ends just one sign-in when the logout names its refresh token without a bearer', async () => {
    const session = await service.register('Gad');
    const otherDevice = await service.ok<Session>('POST', '/api/auth/login', {
      body: { email: session.user.email, password: 'Grace-4-all' },
    });
    const reply = await service.call('POST', '/api/auth/logout', {
      body: { refreshToken: session.refreshToken },
    });
    assert.equal(reply.status, 204);
    const ended = await service.call('POST', '/api/auth/refresh', {
      body: { refreshToken: session.refreshToken },
    });
    assert.equal(ended.status, 401);
    await service.ok('POST', '/api/auth/refresh', {
      body: { refreshToken: otherDevice.refreshToken },
    });
  });

  it('changes the password, checking the current one and signing out the other sessions', async () => {
    const session = await service.register('Solomon');
    const wrong = await service.call<ErrorBody>('POST', '/api/auth/change-password', {
      token: session.accessToken,
      body: { currentPassword: 'Wrong-pass-1', newPassword: 'Wisdom-4-ever' },
    });
    assert.equal(wrong.status, 400);
    assert.equal(wrong.body.description, 'Current password is incorrect.');
    const weak = await service.call<ErrorBody>('POST', '/api/auth/change-password', {
      token: session.accessToken,
      body: { currentPassword: 'Grace-4-all', newPassword: 'wisdom' },
    });
    assert.equal(weak.body.description, 'Password must be at least 8 characters.');

    const changed = await service.call('POST', '/api/auth/change-password', {
      token: session.accessToken,
      body: { currentPassword: 'Grace-4-all', newPassword: 'Wisdom-4-ever' },
    });
    assert.equal(changed.status, 204);
    assert.equal(
      (await service.call('GET', '/api/users/me', { token: session.accessToken })).status,
      401,
    );
    assert.equal(
      (
        await service.call('POST', '/api/auth/refresh', {
          body: { refreshToken: session.refreshToken },
        })
      ).status,
      401,
    );
    const old = await service.call('POST', '/api/auth/login', {
      body: { email: session.user.email, password: 'Grace-4-all' },
    });
    assert.equal(old.status, 401);
    await service.ok('POST', '/api/auth/login', {
      body: { email: session.user.email, password: 'Wisdom-4-ever' },
    });
  });

  it('updates the display name with PUT /api/users/me', async () => {
    const session = await service.register('Samuel');
    const updated = await service.ok<UserRecord>('PUT', '/api/users/me', {
      token: session.accessToken,
      body: { displayName: '  Samuel the Seer ' },
    });
    assert.equal(updated.displayName, 'Samuel the Seer');
    const blank = await service.call<ErrorBody>('PUT', '/api/users/me', {
      token: session.accessToken,
      body: { displayName: ' ' },
    });
    assert.equal(blank.status, 400);
    assert.equal(blank.body.description, 'Display name is required.');
    const anonymous = await service.call('PUT', '/api/users/me', { body: { displayName: 'X' } });
    assert.equal(anonymous.status, 401);
  });

  it('limits sign-in attempts per account with a clear 429', async () => {
    const session = await service.register('Goliath');
    const attempts: Reply<ErrorBody>[] = [];
    for (let i = 0; i < 11; i++) {
      attempts.push(
        await service.call<ErrorBody>('POST', '/api/auth/login', {
          body: { email: session.user.email, password: 'Wrong-guess-1' },
        }),
      );
    }
    assert.deepEqual(
      attempts.slice(0, 10).map((reply) => reply.status),
      Array(10).fill(401),
    );
    assert.deepEqual(attempts.at(-1), {
      ...attempts.at(-1),
      status: 429,
      body: {
        title: 'Too many attempts',
        description: 'Too many sign-in attempts. Please wait a minute and try again.',
      },
    });
    const otherAccount = await service.register('Jonathan');
    await service.ok('POST', '/api/auth/login', {
      body: { email: otherAccount.user.email, password: 'Grace-4-all' },
    });
  });
});

describe('password routes per address', () => {
  let attempt = 0;
  const nextEmail = () => `visitor.${++attempt}@kovalin.test`;
  const wrongSignIn = (service: TestService) =>
    service.call<ErrorBody>('POST', '/api/auth/login', {
      body: { email: nextEmail(), password: 'Wrong-guess-1' },
    });
  const tooMany = {
    title: 'Too many attempts',
    description: 'Too many attempts from this address. Please wait a minute and try again.',
  };

  // Every call costs a password hash; varying the account named must not get round the limit.
  const routes: [string, (service: TestService, member: Session) => Promise<Reply<ErrorBody>>][] = [
    ['/api/auth/login', wrongSignIn],
    [
      '/api/auth/register',
      (service) =>
        service.call('POST', '/api/auth/register', {
          body: { email: nextEmail(), password: 'Grace-4-all', displayName: 'Visitor' },
        }),
    ],
    [
      '/api/auth/change-password',
      (service, member) =>
        service.call('POST', '/api/auth/change-password', {
          token: member.accessToken,
          body: { currentPassword: 'Wrong-guess-1', newPassword: 'Fresh-start-2' },
        }),
    ],
  ];
  for (const [route, send] of routes) {
    it(`answers 429 with a description once one address passes the limit on ${route}`, async (t) => {
      const limit = { max: 3, windowMs: 60_000 };
      const service = await TestService.start({ passwordRouteLimit: limit });
      t.after(() => service.stop());
      const member = await service.register('Gideon');
      // The member's own registration was one attempt on that route already.
      const allowed = route === '/api/auth/register' ? limit.max - 1 : limit.max;
      const replies: Reply<ErrorBody>[] = [];
      for (let i = 0; i <= allowed; i++) replies.push(await send(service, member));
      assert.deepEqual(
        replies.map((reply) => reply.status === 429),
        [...Array<boolean>(allowed).fill(false), true],
      );
      assert.deepEqual(replies.at(-1)?.body, tooMany);
    });
  }

  // Behind a reverse proxy every request comes from the proxy's address.
  const proxySettings: [string, string | undefined, number[]][] = [
    ['counts each client behind a trusted proxy apart', '127.0.0.1', [401, 401, 429, 401]],
    ['ignores X-Forwarded-For from a peer it does not trust', undefined, [401, 401, 429, 429]],
  ];
  for (const [label, trustedProxy, expected] of proxySettings) {
    it(label, async (t) => {
      const service = await TestService.start({
        trustedProxy,
        passwordRouteLimit: { max: 2, windowMs: 60_000 },
      });
      t.after(() => service.stop());
      const from = (client: string) =>
        service.call('POST', '/api/auth/login', {
          body: { email: adminCredentials.email, password: 'Wrong-guess-1' },
          headers: { 'x-forwarded-for': client },
        });
      const statuses: number[] = [];
      for (const client of ['10.0.0.1', '10.0.0.1', '10.0.0.1', '10.0.0.2']) {
        statuses.push((await from(client)).status);
      }
      assert.deepEqual(statuses, expected);
    });
  }

  it('lets the right password in once the window has passed', async (t) => {
    // Long enough for the attempts to fill it on a busy machine, short enough to wait out.
    const service = await TestService.start({ passwordRouteLimit: { max: 3, windowMs: 5000 } });
    t.after(() => service.stop());
    const member = await service.register('Hannah');
    const statuses: number[] = [];
    while (!statuses.includes(429) && statuses.length < 20) {
      statuses.push((await wrongSignIn(service)).status);
    }
    assert.ok(statuses.includes(429), `no 429 among ${statuses.join(', ')}`);
    const signIn = () =>
      service.call<Session>('POST', '/api/auth/login', {
        body: { email: member.user.email, password: 'Grace-4-all' },
      });
    let reply = await signIn();
    while (reply.status === 429) {
      await new Promise((resolve) => setTimeout(resolve, 50));
      reply = await signIn();
    }
    assert.deepEqual([reply.status, reply.body.user.email], [200, member.user.email]);
  });
});
