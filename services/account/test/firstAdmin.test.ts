import assert from 'node:assert/strict';
import { describe, it, type TestContext } from 'node:test';
import type { ServiceConfig } from '../src/config.js';
import { TestService, type ErrorBody, type Session, type UserRecord } from './helpers.js';

interface RegistrationInfo {
  firstAccountBecomesAdmin: boolean;
}

async function startService(t: TestContext, overrides: Partial<ServiceConfig>) {
  const service = await TestService.start(overrides);
  t.after(() => service.stop());
  return service;
}

const registrationInfo = (service: TestService) =>
  service.ok<RegistrationInfo>('GET', '/api/auth/registration');

describe('first administrator', () => {
  const installs: [string, Partial<ServiceConfig>, string][] = [
    ['a fresh install on loopback', { adminSeed: undefined, firstAccountAdmin: true }, 'Admin'],
    [
      'a fresh install on loopback with KOVALIN_FIRST_ACCOUNT_ADMIN=0',
      { adminSeed: undefined, firstAccountAdmin: false },
      'Member',
    ],
    [
      'a fresh install listening on every address',
      { adminSeed: undefined, firstAccountAdmin: true, host: '0.0.0.0' },
      'Member',
    ],
    [
      'a fresh install listening on a network address',
      { adminSeed: undefined, firstAccountAdmin: true, host: '192.168.1.20' },
      'Member',
    ],
    ['an install with a configured administrator', { firstAccountAdmin: true }, 'Member'],
  ];
  for (const [label, overrides, firstRole] of installs) {
    it(`makes the first account registered on ${label} a ${firstRole}, and says so first`, async (t) => {
      const service = await startService(t, overrides);
      const before = await registrationInfo(service);
      const first = await service.register('Deborah');
      const after = await registrationInfo(service);
      const second = await service.register('Barak');
      assert.deepEqual(
        [before.firstAccountBecomesAdmin, first.user.role],
        [firstRole === 'Admin', firstRole],
      );
      assert.deepEqual([after.firstAccountBecomesAdmin, second.user.role], [false, 'Member']);
      if (firstRole === 'Admin') {
        await service.ok('GET', '/api/admin/stats', { token: first.accessToken });
      }
    });
  }

  it('promotes an existing account named by KOVALIN_ADMIN_EMAIL, ending its sessions, with one notice', async (t) => {
    const service = await startService(t, { adminSeed: undefined });
    const member = await service.register('Samuel');
    const otherMember = await service.register('Eli');
    service.config.adminSeed = { email: member.user.email, password: 'Anointed-1-king' };
    await service.restart();

    const stale = [
      await service.call<ErrorBody>('GET', '/api/admin/stats', { token: member.accessToken }),
      await service.call<ErrorBody>('GET', '/api/users/me', { token: member.accessToken }),
      await service.call<ErrorBody>('POST', '/api/auth/refresh', {
        body: { refreshToken: member.refreshToken },
      }),
    ];
    assert.deepEqual(
      stale.map((reply) => reply.status),
      [401, 401, 401],
    );
    const admin = await service.ok<Session>('POST', '/api/auth/login', {
      body: { email: member.user.email, password: 'Anointed-1-king' },
    });
    assert.equal(admin.user.role, 'Admin');
    // Only the promoted account was signed out.
    const other = await service.ok<UserRecord>('GET', '/api/users/me', {
      token: otherMember.accessToken,
    });
    assert.equal(other.role, 'Member');
    assert.deepEqual(service.notices, [
      `Kovalin account service: the existing account ${member.user.email} was promoted to administrator with the password from KOVALIN_ADMIN_PASSWORD; its sessions were ended.`,
    ]);
  });

  it('creates a new administrator from the settings without a notice', async (t) => {
    const service = await startService(t, {});
    assert.equal((await service.loginAdmin()).user.role, 'Admin');
    assert.deepEqual(service.notices, []);
  });
});
