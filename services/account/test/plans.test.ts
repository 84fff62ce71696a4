import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { TestService, type ErrorBody, type Session } from './helpers.js';

interface Plan {
  id: string;
  title: string;
  description: string | null;
  status: string;
  isPublic: boolean;
  createdBy: string;
  createdAt: string;
  days: { dayNumber: number; title: string; verseRefs: string[]; date: string | null }[];
  participants: { userId: string; displayName: string; currentDay: number; joinedAt: string }[];
}

describe('reading plans', () => {
  let service: TestService;
  let owner: Session;
  let reader: Session;
  before(async () => {
    service = await TestService.start();
    owner = await service.register('Ezra');
    reader = await service.register('Nehemiah');
  });
  after(() => service.stop());

  const as = (session: Session) => ({
    call: <T>(method: string, path: string, body?: unknown) =>
      service.call<T & ErrorBody>(method, path, { token: session.accessToken, body }),
    ok: <T>(method: string, path: string, body?: unknown) =>
      service.ok<T>(method, path, { token: session.accessToken, body }),
  });

  async function publishedPlan(isPublic = true): Promise<Plan> {
    const plan = await as(owner).ok<Plan>('POST', '/api/plans', {
      title: 'Gospels in 30 days',
      description: '',
      isPublic,
    });
    await as(owner).ok('POST', `/api/plans/${plan.id}/days`, {
      dayNumber: 1,
      title: 'The beginning',
      verseRefs: ['JHN.1.1'],
    });
    await as(owner).ok('POST', `/api/plans/${plan.id}/days`, {
      dayNumber: 2,
      title: 'New birth',
      verseRefs: ['JHN.3.1', 'MAT.5.1'],
    });
    return as(owner).ok<Plan>('POST', `/api/plans/${plan.id}/publish`);
  }

  it('creates a draft that only its owner sees, and publishes it once it has a day', async () => {
    const created = await as(owner).call<Plan>('POST', '/api/plans', {
      title: '  Psalms of ascent ',
      description: 'Fifteen songs',
      isPublic: true,
    });
    assert.equal(created.status, 201);
    const plan = created.body;
    assert.deepEqual(
      { title: plan.title, status: plan.status, createdBy: plan.createdBy, days: plan.days },
      { title: 'Psalms of ascent', status: 'Draft', createdBy: owner.user.id, days: [] },
    );
    assert.equal((await as(reader).call('GET', `/api/plans/${plan.id}`)).status, 404);

    const early = await as(owner).call('POST', `/api/plans/${plan.id}/publish`);
    assert.equal(early.status, 409);
    assert.equal(early.body.description, 'Add at least one day before publishing the plan.');

    const withDay = await as(owner).ok<Plan>('POST', `/api/plans/${plan.id}/days`, {
      dayNumber: 1,
      title: 'Psalm 120',
      verseRefs: ['PSA.120.1'],
    });
    assert.deepEqual(withDay.days, [
      { dayNumber: 1, title: 'Psalm 120', verseRefs: ['PSA.120.1'], date: null },
    ]);
    const published = await as(owner).ok<Plan>('POST', `/api/plans/${plan.id}/publish`);
    assert.equal(published.status, 'Active');
    assert.equal((await as(reader).ok<Plan>('GET', `/api/plans/${plan.id}`)).id, plan.id);
  });

  const badDays: [string, Record<string, unknown>, number, string][] = [
    [
      'a repeated day number',
      { dayNumber: 1, title: 'Again', verseRefs: [] },
      409,
      'Day 1 already exists in this plan.',
    ],
    [
      'an unknown book',
      { dayNumber: 9, title: 'x', verseRefs: ['XYZ.1.1'] },
      400,
      '"XYZ.1.1" is not a passage of the form BOOK.CHAPTER.VERSE, e.g. JHN.3.1.',
    ],
    [
      'a chapter past the book',
      { dayNumber: 9, title: 'x', verseRefs: ['JUD.2.1'] },
      400,
      '"JUD.2.1" is not a passage of the form BOOK.CHAPTER.VERSE, e.g. JHN.3.1.',
    ],
    [
      'a day number of zero',
      { dayNumber: 0, title: 'x', verseRefs: [] },
      400,
      'dayNumber must be 1 or more.',
    ],
  ];
  for (const [label, body, status, description] of badDays) {
    it(`refuses a day with ${label}`, async () => {
      const plan = await publishedPlan();
      const reply = await as(owner).call('POST', `/api/plans/${plan.id}/days`, body);
      assert.equal(reply.status, status);
      assert.equal(reply.body.description, description);
    });
  }

  it('lets members join, record progress forwards only, and lists joined plans', async () => {
    const plan = await publishedPlan();
    assert.equal((await as(reader).call('POST', `/api/plans/${plan.id}/join`)).status, 204);
    assert.equal((await as(reader).call('POST', `/api/plans/${plan.id}/join`)).status, 204);
    await as(reader).ok('POST', `/api/plans/${plan.id}/progress`, { dayNumber: 2 });
    await as(reader).ok('POST', `/api/plans/${plan.id}/progress`, { dayNumber: 1 });
    const readerPlans = await as(reader).ok<Plan[]>('GET', '/api/plans');
    const joined = readerPlans.find((listed) => listed.id === plan.id);
    assert.deepEqual(
      joined?.participants.map(({ userId, displayName, currentDay }) => ({
        userId,
        displayName,
        currentDay,
      })),
      [{ userId: reader.user.id, displayName: 'Nehemiah', currentDay: 2 }],
    );
    const pastEnd = await as(reader).call('POST', `/api/plans/${plan.id}/progress`, {
      dayNumber: 3,
    });
    assert.equal(pastEnd.status, 400);
    assert.equal(pastEnd.body.description, 'This plan has no day 3.');
  });

  it('refuses progress from non-participants and on archived plans', async () => {
    const plan = await publishedPlan();
    const outsider = await as(reader).call('POST', `/api/plans/${plan.id}/progress`, {
      dayNumber: 1,
    });
    assert.equal(outsider.status, 403);
    assert.equal(outsider.body.description, 'Join this plan before recording progress.');
    await as(reader).ok('POST', `/api/plans/${plan.id}/join`);
    const archived = await as(owner).ok<Plan>('POST', `/api/plans/${plan.id}/archive`);
    assert.equal(archived.status, 'Archived');
    const refused = await as(reader).call('POST', `/api/plans/${plan.id}/progress`, {
      dayNumber: 1,
    });
    assert.equal(refused.status, 409);
    assert.equal(
      refused.body.description,
      'Progress cannot be recorded on a plan that is archived.',
    );
    const rejoin = await as(reader).call('POST', `/api/plans/${plan.id}/join`);
    assert.equal(rejoin.body.description, 'Only an active plan can be joined.');
  });

  const ownerOnly: [string, string, unknown?][] = [
    ['add days', '/days', { dayNumber: 3, title: 'x', verseRefs: [] }],
    ['publish it', '/publish'],
    ['archive it', '/archive'],
    ['delete it', ''],
  ];
  for (const [action, suffix, body] of ownerOnly) {
    it(`lets only the owner ${action}`, async () => {
      const plan = await publishedPlan();
      await as(reader).ok('POST', `/api/plans/${plan.id}/join`);
      const method = suffix === '' ? 'DELETE' : 'POST';
      const reply = await as(reader).call(method, `/api/plans/${plan.id}${suffix}`, body);
      assert.equal(reply.status, 403);
      assert.equal(reply.body.description, `Only the plan's owner can ${action}.`);
      const unchanged = await as(owner).ok<Plan>('GET', `/api/plans/${plan.id}`);
      assert.deepEqual([unchanged.status, unchanged.days.length], ['Active', 2]);
    });
  }

  it('enforces the status order: publish drafts, archive active plans', async () => {
    const plan = await publishedPlan();
    const again = await as(owner).call('POST', `/api/plans/${plan.id}/publish`);
    assert.equal(again.body.description, 'Only a draft plan can be published.');
    await as(owner).ok('POST', `/api/plans/${plan.id}/archive`);
    const twice = await as(owner).call('POST', `/api/plans/${plan.id}/archive`);
    assert.equal(twice.status, 409);
    assert.equal(twice.body.description, 'Only an active plan can be archived.');
    const dayOnArchived = await as(owner).call('POST', `/api/plans/${plan.id}/days`, {
      dayNumber: 3,
      title: 'late',
      verseRefs: [],
    });
    assert.equal(
      dayOnArchived.body.description,
      'Days cannot be added to a plan that is archived.',
    );
  });

  it('keeps private plans closed to others and deletes plans for good', async () => {
    const plan = await publishedPlan(false);
    assert.equal((await as(reader).call('GET', `/api/plans/${plan.id}`)).status, 404);
    assert.equal((await as(reader).call('POST', `/api/plans/${plan.id}/join`)).status, 404);
    assert.equal((await as(owner).call('DELETE', `/api/plans/${plan.id}`)).status, 204);
    assert.equal((await as(owner).call('GET', `/api/plans/${plan.id}`)).status, 404);
  });

  const invalidPlans: [string, Record<string, unknown>, string][] = [
    ['no title', { description: null, isPublic: true }, 'Title is required.'],
    ['a blank title', { title: '   ', isPublic: true }, 'Title is required.'],
    ['a text for isPublic', { title: 'x', isPublic: 'yes' }, 'isPublic must be true or false.'],
  ];
  for (const [label, body, description] of invalidPlans) {
    it(`refuses a plan with ${label}`, async () => {
      const reply = await as(owner).call('POST', '/api/plans', body);
      assert.equal(reply.status, 400);
      assert.equal(reply.body.description, description);
    });
  }
});
