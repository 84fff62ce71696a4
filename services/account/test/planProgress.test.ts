import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { TestService, type Session } from './helpers.js';
import { actingAs, publishedPlan, type Plan } from './planFixtures.js';

interface Member {
  userId: string;
  displayName: string;
  dayReached: number;
  lastReadAt: string | null;
  joinedAt: string;
}

describe('taking part in reading plans', () => {
  let service: TestService;
  let owner: Session;
  let member: Session;
  let stranger: Session;
  before(async () => {
    service = await TestService.start();
    owner = await service.register('Ezra');
    member = await service.register('Nehemiah');
    stranger = await service.register('Tobiah');
  });
  after(() => service.stop());

  const as = (session: Session) => actingAs(service, session);

  async function planWithMember(options: Parameters<typeof publishedPlan>[2] = {}) {
    const plan = await publishedPlan(service, owner, options);
    await as(member).ok('POST', `/api/plans/${plan.id}/join`);
    return plan;
  }

  it('lets the owner record progress on a private plan without joining it', async () => {
    const plan = await publishedPlan(service, owner, { isPublic: false });
    await as(owner).ok('POST', `/api/plans/${plan.id}/progress`, { dayNumber: 1 });
    const seen = await as(owner).ok<Plan>('GET', `/api/plans/${plan.id}`);
    assert.deepEqual([seen.myCurrentDay, seen.memberCount, seen.participants], [1, 0, []]);
    const listed = await as(owner).ok<Plan[]>('GET', '/api/plans');
    assert.equal(listed.find((candidate) => candidate.id === plan.id)?.myCurrentDay, 1);
  });

  it("moves only the caller's own progress back one day, and says when there is none", async () => {
    const plan = await planWithMember();
    await as(member).ok('POST', `/api/plans/${plan.id}/progress`, { dayNumber: 2 });
    await as(owner).ok('POST', `/api/plans/${plan.id}/progress`, { dayNumber: 1 });

    assert.deepEqual(await as(owner).ok('POST', `/api/plans/${plan.id}/progress/undo`), {
      currentDay: 0,
    });
    const ownerAgain = await as(owner).call('POST', `/api/plans/${plan.id}/progress/undo`);
    assert.equal(ownerAgain.status, 409);
    assert.equal(ownerAgain.body.description, 'There is no completed day to undo.');
    const afterOwner = await as(member).ok<Plan>('GET', `/api/plans/${plan.id}`);
    assert.equal(afterOwner.myCurrentDay, 2);

    assert.deepEqual(await as(member).ok('POST', `/api/plans/${plan.id}/progress/undo`), {
      currentDay: 1,
    });
    const byStranger = await as(stranger).call('POST', `/api/plans/${plan.id}/progress/undo`);
    assert.equal(byStranger.status, 403);
    assert.equal(byStranger.body.description, 'Join this plan before recording progress.');
    const members = await as(owner).ok<Member[]>('GET', `/api/plans/${plan.id}/members`);
    assert.deepEqual(
      members.map((entry) => entry.dayReached),
      [1],
    );
  });

  it('refuses progress and undo on an archived plan', async () => {
    const plan = await planWithMember();
    await as(member).ok('POST', `/api/plans/${plan.id}/progress`, { dayNumber: 1 });
    await as(owner).ok('POST', `/api/plans/${plan.id}/archive`);
    for (const path of ['/progress/undo', '/progress']) {
      const reply = await as(member).call('POST', `/api/plans/${plan.id}${path}`, {
        dayNumber: 2,
      });
      assert.equal(reply.status, 409);
      assert.equal(
        reply.body.description,
        'Progress cannot be recorded on a plan that is archived.',
      );
    }
    assert.equal((await as(member).ok<Plan>('GET', `/api/plans/${plan.id}`)).myCurrentDay, 1);
  });

  it('shows the owner each member with the day reached and when they last read', async () => {
    const plan = await planWithMember();
    const second = await service.register('Sanballat');
    await as(second).ok('POST', `/api/plans/${plan.id}/join`);
    await as(owner).ok('POST', `/api/plans/${plan.id}/progress`, { dayNumber: 2 });
    const beforeMark = Date.now();
    await as(member).ok('POST', `/api/plans/${plan.id}/progress`, { dayNumber: 2 });

    const members = await as(owner).ok<Member[]>('GET', `/api/plans/${plan.id}/members`);
    assert.deepEqual(
      members.map(({ userId, displayName, dayReached }) => ({ userId, displayName, dayReached })),
      [
        { userId: member.user.id, displayName: 'Nehemiah', dayReached: 2 },
        { userId: second.user.id, displayName: 'Sanballat', dayReached: 0 },
      ],
    );
    assert.ok(Date.parse(members[0]?.lastReadAt ?? '') >= beforeMark - 1000);
    assert.equal(members[1]?.lastReadAt, null);
    const plainRecord = await as(member).ok<Plan>('GET', `/api/plans/${plan.id}`);
    assert.equal(plainRecord.memberCount, 2);
  });

  it('lets a member leave, dropping their progress, but not the owner', async () => {
    const plan = await planWithMember();
    await as(member).ok('POST', `/api/plans/${plan.id}/progress`, { dayNumber: 1 });
    assert.equal((await as(member).call('POST', `/api/plans/${plan.id}/leave`)).status, 204);
    const left = await as(member).ok<Plan>('GET', `/api/plans/${plan.id}`);
    assert.deepEqual([left.participants, left.memberCount, left.myCurrentDay], [[], 0, 0]);

    const refusals: [Session, string][] = [
      [member, 'You are not a member of this plan.'],
      [stranger, 'You are not a member of this plan.'],
      [owner, 'The owner cannot leave their own plan. Archive or delete it instead.'],
    ];
    for (const [session, description] of refusals) {
      const reply = await as(session).call('POST', `/api/plans/${plan.id}/leave`);
      assert.equal(reply.status, 409);
      assert.equal(reply.body.description, description);
    }
  });

  it('lets a member leave an archived plan', async () => {
    const plan = await planWithMember();
    await as(owner).ok('POST', `/api/plans/${plan.id}/archive`);
    assert.equal((await as(member).call('POST', `/api/plans/${plan.id}/leave`)).status, 204);
  });

  it('lets the owner remove a member, and nobody else', async () => {
    const plan = await planWithMember();
    const second = await service.register('Sanballat');
    await as(second).ok('POST', `/api/plans/${plan.id}/join`);

    const byMember = await as(second).call(
      'DELETE',
      `/api/plans/${plan.id}/members/${member.user.id}`,
    );
    assert.equal(byMember.status, 403);
    assert.equal(byMember.body.description, "Only the plan's owner can remove members.");

    const removed = await as(owner).call(
      'DELETE',
      `/api/plans/${plan.id}/members/${member.user.id}`,
    );
    assert.equal(removed.status, 204);
    const remaining = await as(owner).ok<Member[]>('GET', `/api/plans/${plan.id}/members`);
    assert.deepEqual(
      remaining.map((entry) => entry.userId),
      [second.user.id],
    );

    for (const userId of [member.user.id, owner.user.id, 'nobody']) {
      const reply = await as(owner).call('DELETE', `/api/plans/${plan.id}/members/${userId}`);
      assert.equal(reply.status, 404);
      assert.equal(reply.body.description, 'That person is not a member of this plan.');
    }
  });
});
