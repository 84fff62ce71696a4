import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { TestService, type Session } from './helpers.js';
import { actingAs, publishedPlan, type Plan } from './planFixtures.js';

interface Church {
  id: string;
  name: string;
  createdAt: string;
  memberCount: number;
}

interface Invitation {
  token: string;
  path: string;
  expiresAt: string;
}

interface PlanSummary {
  id: string;
  title: string;
  ownerName: string;
  memberCount: number;
  dayCount: number;
  isJoined: boolean;
  churchId: string | null;
}

const dayMs = 86_400_000;

describe('church directories', () => {
  let service: TestService;
  let admin: Session;
  let now = new Date('2027-06-15T10:00:00Z');
  before(async () => {
    service = await TestService.start({}, { clock: () => now });
    admin = await service.loginAdmin();
  });
  after(() => service.stop());

  const as = (session: Session) => actingAs(service, session);

  async function church(name = 'Grace Chapel'): Promise<Church> {
    return as(admin).ok<Church>('POST', '/api/churches', { name });
  }

  async function churchMember(target: Church, displayName: string, isChurchAdmin = false) {
    const session = await service.register(displayName);
    await as(admin).ok('POST', `/api/churches/${target.id}/members`, {
      userId: session.user.id,
      isChurchAdmin,
    });
    return session;
  }

  const invite = (session: Session, target: Church) =>
    as(session).ok<Invitation>('POST', `/api/churches/${target.id}/invitations`);

  it('lets an administrator make a church and add members, and tells members theirs', async () => {
    const person = await service.register('Priscilla');
    assert.deepEqual(await as(person).ok('GET', '/api/churches/mine'), {
      church: null,
      isChurchAdmin: false,
    });
    const refused = await as(person).call('POST', '/api/churches', { name: 'Mine' });
    assert.equal(refused.status, 403);

    const made = await church('  Grace Chapel ');
    assert.equal(made.name, 'Grace Chapel');
    await as(admin).ok('POST', `/api/churches/${made.id}/members`, {
      userId: person.user.id,
      isChurchAdmin: true,
    });
    const mine = await as(person).ok<{ church: Church; isChurchAdmin: boolean }>(
      'GET',
      '/api/churches/mine',
    );
    assert.deepEqual(
      [mine.church.id, mine.church.memberCount, mine.isChurchAdmin],
      [made.id, 1, true],
    );
    const profile = await as(person).ok<{ churchId: string }>('GET', '/api/users/me');
    assert.equal(profile.churchId, made.id);
    const listed = await as(admin).ok<Church[]>('GET', '/api/churches');
    assert.ok(listed.some((entry) => entry.id === made.id));
  });

  const badMembers: [string, (target: Church) => string, unknown, number, string][] = [
    ['an unknown account', (target) => target.id, { userId: 'nobody' }, 404, 'User not found.'],
    ['an unknown church', () => 'nowhere', { userId: 'x' }, 404, 'Church not found.'],
    ['no account', (target) => target.id, {}, 400, 'userId is required.'],
  ];
  for (const [label, churchId, body, status, description] of badMembers) {
    it(`refuses to add ${label}`, async () => {
      const target = await church();
      const reply = await as(admin).call('POST', `/api/churches/${churchId(target)}/members`, body);
      assert.equal(reply.status, status);
      assert.equal(reply.body.description, description);
    });
  }

  it('lets administrators and the church admin invite; a link works once, for seven days', async () => {
    now = new Date('2027-06-15T10:00:00Z');
    const target = await church();
    const churchAdmin = await churchMember(target, 'Aquila', true);
    const plainMember = await churchMember(target, 'Apollos');
    const otherAdmin = await churchMember(await church('Other'), 'Demas', true);
    for (const session of [plainMember, otherAdmin]) {
      const reply = await as(session).call('POST', `/api/churches/${target.id}/invitations`);
      assert.equal(reply.status, 403);
      assert.equal(
        reply.body.description,
        'Only an administrator or an admin of this church can invite people.',
      );
    }
    assert.equal((await invite(admin, target)).path.startsWith('/churches/join/'), true);

    const link = await invite(churchAdmin, target);
    assert.equal(link.path, `/churches/join/${link.token}`);
    assert.equal(link.expiresAt, '2027-06-22T10:00:00.000Z');
    const newcomer = await service.register('Lydia');
    const joined = await as(newcomer).ok<{ church: Church; isChurchAdmin: boolean }>(
      'POST',
      '/api/churches/join',
      { token: link.token },
    );
    assert.deepEqual(
      [joined.church.id, joined.church.memberCount, joined.isChurchAdmin],
      [target.id, 3, false],
    );

    const second = await service.register('Phoebe');
    const reused = await as(second).call('POST', '/api/churches/join', { token: link.token });
    assert.deepEqual(
      [reused.status, reused.body.description],
      [409, 'This invitation link has already been used. Ask for a new one.'],
    );
    const wrong = await as(second).call('POST', '/api/churches/join', { token: `${link.token}x` });
    assert.deepEqual(
      [wrong.status, wrong.body.description],
      [404, 'This invitation link is not valid.'],
    );

    const late = await invite(churchAdmin, target);
    now = new Date(now.getTime() + 7 * dayMs);
    const expired = await as(second).call('POST', '/api/churches/join', { token: late.token });
    assert.deepEqual(
      [expired.status, expired.body.description],
      [410, 'This invitation link has expired. Ask for a new one.'],
    );
    assert.deepEqual(await as(second).ok('GET', '/api/churches/mine'), {
      church: null,
      isChurchAdmin: false,
    });
  });

  it('lets only one of two people who use a link at the same moment in', async () => {
    now = new Date('2027-06-15T10:00:00Z');
    const target = await church();
    const link = await invite(admin, target);
    const pair = [await service.register('Euodia'), await service.register('Syntyche')];
    const replies = await Promise.all(
      pair.map((session) => as(session).call('POST', '/api/churches/join', { token: link.token })),
    );
    assert.deepEqual(replies.map((reply) => reply.status).sort(), [200, 409]);
    const churches = await Promise.all(
      pair.map((session) => as(session).ok<{ church: Church | null }>('GET', '/api/churches/mine')),
    );
    assert.equal(churches.filter((mine) => mine.church?.id === target.id).length, 1);
  });

  it('keeps people of another church where they are, and members of this one in place', async () => {
    now = new Date('2027-06-15T10:00:00Z');
    const target = await church('Grace Chapel');
    const elsewhere = await churchMember(await church('Hope Church'), 'Demas');
    const link = await invite(admin, target);
    const refused = await as(elsewhere).call('POST', '/api/churches/join', { token: link.token });
    assert.deepEqual(
      [refused.status, refused.body.description],
      [409, 'You already belong to Hope Church.'],
    );

    const churchAdmin = await churchMember(target, 'Aquila', true);
    const again = await as(churchAdmin).ok<{ isChurchAdmin: boolean }>(
      'POST',
      '/api/churches/join',
      {
        token: link.token,
      },
    );
    assert.equal(again.isChurchAdmin, true);
    const newcomer = await service.register('Lydia');
    await as(newcomer).ok('POST', '/api/churches/join', { token: link.token });
  });

  it("lists the church's public active plans with owner and members, to its members only", async () => {
    const target = await church();
    const earlyOwner = await service.register('Timothy');
    const beforeJoining = await publishedPlan(service, earlyOwner);
    await as(admin).ok('POST', `/api/churches/${target.id}/members`, {
      userId: earlyOwner.user.id,
    });
    const owner = await churchMember(target, 'Titus');
    const reader = await churchMember(target, 'Silas');
    const listedPlan = await publishedPlan(service, owner);
    assert.equal(listedPlan.churchId, target.id);
    await as(reader).ok('POST', `/api/plans/${listedPlan.id}/join`);
    const privatePlan = await publishedPlan(service, owner, { isPublic: false });
    const draft = await as(owner).ok<Plan>('POST', '/api/plans', {
      title: 'Not yet',
      isPublic: true,
    });
    const archived = await publishedPlan(service, owner);
    await as(owner).ok('POST', `/api/plans/${archived.id}/archive`);
    const outsidersPlan = await publishedPlan(service, await service.register('Alexander'));

    const directory = await as(reader).ok<PlanSummary[]>('GET', `/api/churches/${target.id}/plans`);
    assert.deepEqual(
      directory.map(({ id, ownerName, memberCount, dayCount, isJoined }) => ({
        id,
        ownerName,
        memberCount,
        dayCount,
        isJoined,
      })),
      [
        { id: listedPlan.id, ownerName: 'Titus', memberCount: 1, dayCount: 2, isJoined: true },
        {
          id: beforeJoining.id,
          ownerName: 'Timothy',
          memberCount: 0,
          dayCount: 2,
          isJoined: false,
        },
      ],
    );
    for (const hidden of [privatePlan, draft, archived, outsidersPlan]) {
      assert.ok(!directory.some((summary) => summary.id === hidden.id));
    }

    const outsider = await service.register('Hymenaeus');
    const refused = await as(outsider).call('GET', `/api/churches/${target.id}/plans`);
    assert.deepEqual(
      [refused.status, refused.body.description],
      [403, 'Only members of this church can see its plans.'],
    );
    // A church plan stays reachable by its link like any public plan.
    assert.equal(
      (await as(outsider).ok<Plan>('GET', `/api/plans/${listedPlan.id}`)).id,
      listedPlan.id,
    );
  });
});
