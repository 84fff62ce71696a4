import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { TestService, type ErrorBody, type Session, type UserRecord } from './helpers.js';

interface AdminUser extends UserRecord {
  lastLoginAt: string | null;
  sessionVersion: number;
}
interface UserPage {
  users: AdminUser[];
  total: number;
}

describe('administration', () => {
  let service: TestService;
  let admin: Session;
  before(async () => {
    service = await TestService.start();
    admin = await service.loginAdmin();
  });
  after(() => service.stop());

  const adminRoutes: [string, string, unknown?][] = [
    ['GET', '/api/admin/stats'],
    ['GET', '/api/admin/users'],
    ['PATCH', '/api/admin/users/{id}', { role: 'Admin' }],
    ['GET', '/api/admin/users/{id}/deletion-impact'],
    ['DELETE', '/api/admin/users/{id}'],
    ['POST', '/api/admin/users/{id}/reset-password'],
    ['POST', '/api/admin/users/{id}/revoke-sessions'],
  ];
  for (const [method, route, body] of adminRoutes) {
    it(`refuses ${method} ${route} to a Member (403) and to nobody (401)`, async () => {
      const member = await service.register('Member');
      const target = await service.register('Target');
      const path = route.replace('{id}', target.user.id);
      const asMember = await service.call<ErrorBody>(method, path, {
        token: member.accessToken,
        body,
      });
      assert.equal(asMember.status, 403);
      assert.equal(asMember.body.description, 'Only administrators can do this.');
      assert.equal((await service.call(method, path, { body })).status, 401);
      const unchanged = await service.ok<UserRecord>('GET', '/api/users/me', {
        token: target.accessToken,
      });
      assert.equal(unchanged.role, 'Member');
    });
  }

  it('pages, searches and filters users, newest first', async () => {
    const pastors = [];
    for (let i = 0; i < 5; i++) pastors.push(await service.register(`Shepherd ${i}`));
    for (const pastor of pastors.slice(0, 3)) {
      await service.ok('PATCH', `/api/admin/users/${pastor.user.id}`, {
        token: admin.accessToken,
        body: { role: 'Pastor' },
      });
    }
    const firstPage = await service.ok<UserPage>(
      'GET',
      '/api/admin/users?page=1&pageSize=2&search=shepherd',
      { token: admin.accessToken },
    );
    assert.equal(firstPage.total, 5);
    assert.deepEqual(
      firstPage.users.map((user) => user.displayName),
      ['Shepherd 4', 'Shepherd 3'],
    );
    const lastPage = await service.ok<UserPage>(
      'GET',
      '/api/admin/users?page=3&pageSize=2&search=SHEPHERD',
      { token: admin.accessToken },
    );
    assert.deepEqual(
      lastPage.users.map((user) => user.displayName),
      ['Shepherd 0'],
    );
    const pastorsOnly = await service.ok<UserPage>(
      'GET',
      '/api/admin/users?role=Pastor&search=shepherd',
      { token: admin.accessToken },
    );
    assert.equal(pastorsOnly.total, 3);
    assert.ok(pastorsOnly.users.every((user) => user.role === 'Pastor'));
    const wildcard = await service.ok<UserPage>('GET', '/api/admin/users?search=%25', {
      token: admin.accessToken,
    });
    assert.equal(wildcard.total, 0, 'a % in the search is a character, not a wildcard');
    const first = firstPage.users[0];
    assert.equal(typeof first?.sessionVersion, 'number');
    assert.ok(first !== undefined && 'lastLoginAt' in first);
  });

  const badQueries: [string, string][] = [
    ['page=0', 'page must be 1 or more.'],
    ['pageSize=500', 'pageSize must be from 1 to 100.'],
    ['role=Bishop', 'role must be one of Member, Presenter, Pastor, Admin.'],
  ];
  for (const [query, description] of badQueries) {
    it(`refuses the user list query ${query}`, async () => {
      const reply = await service.call<ErrorBody>('GET', `/api/admin/users?${query}`, {
        token: admin.accessToken,
      });
      assert.equal(reply.status, 400);
      assert.equal(reply.body.description, description);
    });
  }

  it('counts platform figures', async () => {
    const before = await service.ok<Record<string, number>>('GET', '/api/admin/stats', {
      token: admin.accessToken,
    });
    const member = await service.register('Counted');
    await service.ok('POST', '/api/notes', {
      token: member.accessToken,
      body: { verseRef: 'JHN.1.1', content: 'In the beginning', tags: [], isShared: false },
    });
    await service.ok('PATCH', `/api/admin/users/${member.user.id}`, {
      token: admin.accessToken,
      body: { isActive: false },
    });
    await service.ok('POST', '/api/churches', { token: admin.accessToken, body: { name: 'Zion' } });
    const afterwards = await service.ok<Record<string, number>>('GET', '/api/admin/stats', {
      token: admin.accessToken,
    });
    assert.deepEqual(afterwards, {
      ...before,
      totalUsers: (before.totalUsers ?? 0) + 1,
      totalNotes: (before.totalNotes ?? 0) + 1,
      totalChurches: (before.totalChurches ?? 0) + 1,
    });
  });

  it('deactivates an account: its tokens stop working and it cannot sign in until reactivated', async () => {
    const member = await service.register('Deactivated');
    const updated = await service.ok<AdminUser>('PATCH', `/api/admin/users/${member.user.id}`, {
      token: admin.accessToken,
      body: { isActive: false },
    });
    assert.equal(updated.isActive, false);
    assert.equal(
      (await service.call('GET', '/api/users/me', { token: member.accessToken })).status,
      401,
    );
    const refresh = await service.call('POST', '/api/auth/refresh', {
      body: { refreshToken: member.refreshToken },
    });
    assert.equal(refresh.status, 401);
    const login = await service.call<ErrorBody>('POST', '/api/auth/login', {
      body: { email: member.user.email, password: 'Grace-4-all' },
    });
    assert.equal(login.status, 403);
    assert.equal(
      login.body.description,
      'This account has been deactivated. Contact an administrator.',
    );
    await service.ok('PATCH', `/api/admin/users/${member.user.id}`, {
      token: admin.accessToken,
      body: { isActive: true },
    });
    await service.ok('POST', '/api/auth/login', {
      body: { email: member.user.email, password: 'Grace-4-all' },
    });
  });

  it('changes a role, which takes effect on the next request', async () => {
    const member = await service.register('Promoted');
    const updated = await service.ok<AdminUser>('PATCH', `/api/admin/users/${member.user.id}`, {
      token: admin.accessToken,
      body: { role: 'Admin' },
    });
    assert.equal(updated.role, 'Admin');
    await service.ok('GET', '/api/admin/stats', { token: member.accessToken });
    await service.ok('PATCH', `/api/admin/users/${member.user.id}`, {
      token: admin.accessToken,
      body: { role: 'Member' },
    });
    const refused = await service.call('GET', '/api/admin/stats', { token: member.accessToken });
    assert.equal(refused.status, 403);
  });

  const lastAdminActions: [string, string, string, unknown?][] = [
    ['demoted', 'PATCH', '', { role: 'Pastor' }],
    ['deactivated', 'PATCH', '', { isActive: false }],
    ['deleted', 'DELETE', ''],
  ];
  for (const [action, method, suffix, body] of lastAdminActions) {
    it(`never lets the last active administrator be ${action}`, async () => {
      const reply = await service.call<ErrorBody>(
        method,
        `/api/admin/users/${admin.user.id}${suffix}`,
        { token: admin.accessToken, body },
      );
      assert.equal(reply.status, 409);
      assert.equal(reply.body.description, `The last active administrator cannot be ${action}.`);
      const me = await service.ok<UserRecord>('GET', '/api/users/me', { token: admin.accessToken });
      assert.deepEqual([me.role, me.isActive], ['Admin', true]);
    });
  }

  const ownAccountActions: [string, string, string, unknown?][] = [
    ['demote', 'PATCH', '', { role: 'Member' }],
    ['deactivate', 'PATCH', '', { isActive: false }],
    ['delete', 'DELETE', ''],
    ['reset the password of', 'POST', '/reset-password'],
  ];
  for (const [action, method, suffix, body] of ownAccountActions) {
    it(`refuses an administrator who tries to ${action} their own account while others remain`, async () => {
      const second = await service.register('Own Row Admin');
      await service.ok('PATCH', `/api/admin/users/${second.user.id}`, {
        token: admin.accessToken,
        body: { role: 'Admin' },
      });
      const reply = await service.call<ErrorBody>(
        method,
        `/api/admin/users/${second.user.id}${suffix}`,
        { token: second.accessToken, body },
      );
      assert.equal(reply.status, 409);
      assert.equal(
        reply.body.description,
        `You cannot ${action} your own account. Ask another administrator.`,
      );
      const me = await service.ok<UserRecord>('GET', '/api/users/me', {
        token: second.accessToken,
      });
      assert.deepEqual([me.role, me.isActive], ['Admin', true]);
      await service.ok('POST', '/api/auth/login', {
        body: { email: second.user.email, password: 'Grace-4-all' },
      });
    });
  }

  it('lets an administrator be demoted while another active one remains', async () => {
    const second = await service.register('Second Admin');
    await service.ok('PATCH', `/api/admin/users/${second.user.id}`, {
      token: admin.accessToken,
      body: { role: 'Admin' },
    });
    const demoted = await service.ok<AdminUser>('PATCH', `/api/admin/users/${second.user.id}`, {
      token: admin.accessToken,
      body: { role: 'Member' },
    });
    assert.equal(demoted.role, 'Member');
  });

  it('resets a password to a temporary one that works once shown, ending old sessions', async () => {
    const member = await service.register('Forgetful');
    const { temporaryPassword } = await service.ok<{ temporaryPassword: string }>(
      'POST',
      `/api/admin/users/${member.user.id}/reset-password`,
      { token: admin.accessToken },
    );
    assert.match(temporaryPassword, /^(?=.*[A-Z])(?=.*[a-z])(?=.*\d).{12,}$/);
    assert.equal(
      (await service.call('GET', '/api/users/me', { token: member.accessToken })).status,
      401,
    );
    const old = await service.call('POST', '/api/auth/login', {
      body: { email: member.user.email, password: 'Grace-4-all' },
    });
    assert.equal(old.status, 401);
    await service.ok('POST', '/api/auth/login', {
      body: { email: member.user.email, password: temporaryPassword },
    });
  });

  it('revokes sessions by bumping sessionVersion', async () => {
    const member = await service.register('Revoked');
    const listed = async () =>
      (
        await service.ok<UserPage>('GET', `/api/admin/users?search=${member.user.email}`, {
          token: admin.accessToken,
        })
      ).users[0];
    const before = await listed();
    const reply = await service.call('POST', `/api/admin/users/${member.user.id}/revoke-sessions`, {
      token: admin.accessToken,
    });
    assert.equal(reply.status, 204);
    assert.equal((await listed())?.sessionVersion, (before?.sessionVersion ?? 0) + 1);
    assert.equal(
      (await service.call('GET', '/api/users/me', { token: member.accessToken })).status,
      401,
    );
    const refresh = await service.call('POST', '/api/auth/refresh', {
      body: { refreshToken: member.refreshToken },
    });
    assert.equal(refresh.status, 401);
  });

  it('deletes an account with its data, and answers 404 for an unknown id', async () => {
    const member = await service.register('Deleted');
    await service.ok('POST', '/api/notes', {
      token: member.accessToken,
      body: { verseRef: 'PSA.23', content: 'The Lord is my shepherd', tags: [], isShared: false },
    });
    const reply = await service.call('DELETE', `/api/admin/users/${member.user.id}`, {
      token: admin.accessToken,
    });
    assert.equal(reply.status, 204);
    const again = await service.call<ErrorBody>('DELETE', `/api/admin/users/${member.user.id}`, {
      token: admin.accessToken,
    });
    assert.equal(again.status, 404);
    assert.equal(again.body.description, 'No user with this id.');
    const login = await service.call('POST', '/api/auth/login', {
      body: { email: member.user.email, password: 'Grace-4-all' },
    });
    assert.equal(login.status, 401);
  });

  it('counts the plans a deletion takes and the other members who lose their progress in them', async () => {
    const owner = await service.register('Planner');
    const [ruth, boaz] = [await service.register('Ruth'), await service.register('Boaz')];
    const bystander = await service.register('Bystander');
    const planOf = async (session: Session, title: string) => {
      const plan = await service.ok<{ id: string }>('POST', '/api/plans', {
        token: session.accessToken,
        body: { title, description: null, isPublic: true },
      });
      await service.ok('POST', `/api/plans/${plan.id}/days`, {
        token: session.accessToken,
        body: { dayNumber: 1, title: 'Day one', verseRefs: ['RUT.1.1'] },
      });
      await service.ok('POST', `/api/plans/${plan.id}/publish`, { token: session.accessToken });
      return plan.id;
    };
    const join = (session: Session, planId: string) =>
      service.ok('POST', `/api/plans/${planId}/join`, { token: session.accessToken });
    const [gleaning, harvest] = [await planOf(owner, 'Gleaning'), await planOf(owner, 'Harvest')];
    await planOf(owner, 'Nobody joined');
    // Ruth is in two of the plans: one member, counted once.
    await join(ruth, gleaning);
    await join(ruth, harvest);
    await join(boaz, harvest);
    // The owner's own progress, and plans of others the owner joined, are not other members' loss.
    await join(owner, await planOf(bystander, 'Elsewhere'));
    const impactOf = (session: Session) =>
      service.ok('GET', `/api/admin/users/${session.user.id}/deletion-impact`, {
        token: admin.accessToken,
      });
    assert.deepEqual(await Promise.all([owner, ruth, bystander].map(impactOf)), [
      { ownedPlans: 3, otherMembers: 2 },
      { ownedPlans: 0, otherMembers: 0 },
      { ownedPlans: 1, otherMembers: 1 },
    ]);
    const unknown = await service.call<ErrorBody>(
      'GET',
      '/api/admin/users/no-such-user/deletion-impact',
      { token: admin.accessToken },
    );
    assert.deepEqual([unknown.status, unknown.body.description], [404, 'No user with this id.']);
  });
});
