import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { TestService, type Session } from './helpers.js';
import { actingAs, publishedPlan, type Plan } from './planFixtures.js';

describe('editing reading plans', () => {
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

  it('lets the owner change title, description, visibility, start date and look', async () => {
    const plan = await publishedPlan(service, owner);
    await as(member).ok('POST', `/api/plans/${plan.id}/join`);
    const changed = await as(owner).ok<Plan>('PATCH', `/api/plans/${plan.id}`, {
      title: ' Psalms in Lent ',
      description: '',
      isPublic: false,
      startDate: '2027-03-27',
      icon: '🕊️',
      color: 'emerald',
    });
    assert.deepEqual(
      {
        title: changed.title,
        description: changed.description,
        isPublic: changed.isPublic,
        startDate: changed.startDate,
        icon: changed.icon,
        color: changed.color,
        dates: changed.days.map((day) => day.date),
      },
      {
        title: 'Psalms in Lent',
        description: null,
        isPublic: false,
        startDate: '2027-03-27',
        icon: '🕊️',
        color: 'emerald',
        dates: ['2027-03-27', '2027-03-28'],
      },
    );
    const seenByMember = await as(member).ok<Plan>('GET', `/api/plans/${plan.id}`);
    assert.deepEqual([seenByMember.icon, seenByMember.color], ['🕊️', 'emerald']);

    const onlyLook = await as(owner).ok<Plan>('PATCH', `/api/plans/${plan.id}`, { color: null });
    assert.deepEqual(
      [onlyLook.title, onlyLook.icon, onlyLook.color],
      ['Psalms in Lent', '🕊️', null],
    );
    const undated = await as(owner).ok<Plan>('PATCH', `/api/plans/${plan.id}`, { startDate: null });
    assert.deepEqual(
      undated.days.map((day) => day.date),
      [null, null],
    );
  });

  it('dates each day by the calendar, across a leap day', async () => {
    const plan = await publishedPlan(service, owner, {
      days: [['PSA.1.1'], ['PSA.2.1'], ['PSA.3.1']],
      startDate: '2028-02-28',
    });
    assert.deepEqual(
      plan.days.map((day) => day.date),
      ['2028-02-28', '2028-02-29', '2028-03-01'],
    );
  });

  const invalidChanges: [string, Record<string, unknown>, string][] = [
    ['a blank title', { title: ' ' }, 'Title is required.'],
    [
      'a date that does not exist',
      { startDate: '2027-02-29' },
      'startDate must be a date like 2027-03-28, or null.',
    ],
    [
      'a date with a time',
      { startDate: '2027-03-28T00:00:00Z' },
      'startDate must be a date like 2027-03-28, or null.',
    ],
    [
      'a colour that is not an id',
      { color: '#3b6bff' },
      'color must be a colour id of lower-case letters, e.g. emerald.',
    ],
    ['a long icon', { icon: 'x'.repeat(17) }, 'icon must be at most 16 characters.'],
    [
      'a field plans do not have',
      { visibility: 'public' },
      "Unrecognized key(s) in object: 'visibility'.",
    ],
  ];
  for (const [label, body, description] of invalidChanges) {
    it(`refuses a change with ${label}`, async () => {
      const plan = await publishedPlan(service, owner);
      const reply = await as(owner).call('PATCH', `/api/plans/${plan.id}`, body);
      assert.equal(reply.status, 400);
      assert.equal(reply.body.description, description);
    });
  }

  const ownerOnly: [string, string, string, unknown][] = [
    ['PATCH', '', 'change it', { title: 'Mine now' }],
    ['PUT', '/days', 'change its days', { days: [] }],
    ['GET', '/members', 'see its members', undefined],
  ];
  for (const [method, suffix, action, body] of ownerOnly) {
    it(`lets only the owner ${action}: members are refused, strangers do not see private plans`, async () => {
      const open = await publishedPlan(service, owner);
      await as(member).ok('POST', `/api/plans/${open.id}/join`);
      const byMember = await as(member).call(method, `/api/plans/${open.id}${suffix}`, body);
      assert.equal(byMember.status, 403);
      assert.equal(byMember.body.description, `Only the plan's owner can ${action}.`);
      const byStranger = await as(stranger).call(method, `/api/plans/${open.id}${suffix}`, body);
      assert.equal(byStranger.status, 403);

      const closed = await publishedPlan(service, owner, { isPublic: false });
      const hidden = await as(stranger).call(method, `/api/plans/${closed.id}${suffix}`, body);
      assert.equal(hidden.status, 404);
      assert.equal(hidden.body.description, 'Plan not found.');
    });
  }

  it('refuses edits of an archived plan and still shows it', async () => {
    const plan = await publishedPlan(service, owner);
    await as(owner).ok('POST', `/api/plans/${plan.id}/archive`);
    for (const [method, suffix, body] of [
      ['PATCH', '', { title: 'Too late' }],
      ['PUT', '/days', { days: [{ dayNumber: 1 }] }],
    ] as const) {
      const reply = await as(owner).call(method, `/api/plans/${plan.id}${suffix}`, body);
      assert.equal(reply.status, 409);
      assert.equal(
        reply.body.description,
        'This plan is archived, so it can no longer be changed.',
      );
    }
    const kept = await as(owner).ok<Plan>('GET', `/api/plans/${plan.id}`);
    assert.deepEqual([kept.title, kept.days.length], ['Gospels in 30 days', 2]);
  });

  it('reorders, edits and removes days, keeping everyone the kept days they had read', async () => {
    const plan = await publishedPlan(service, owner, {
      days: [['GEN.1.1'], ['GEN.2.1'], ['GEN.3.1'], ['GEN.4.1'], ['GEN.5.1']],
      startDate: '2027-03-27',
    });
    const readers = [member, stranger, await service.register('Sanballat')];
    const reached = [1, 3, 5];
    for (const [index, reader] of readers.entries()) {
      await as(reader).ok('POST', `/api/plans/${plan.id}/join`);
      await as(reader).ok('POST', `/api/plans/${plan.id}/progress`, { dayNumber: reached[index] });
    }
    await as(owner).ok('POST', `/api/plans/${plan.id}/progress`, { dayNumber: 2 });

    // Day 2 goes, day 5 moves to the front with new passages, and a new day ends the plan.
    const edited = await as(owner).ok<Plan>('PUT', `/api/plans/${plan.id}/days`, {
      days: [
        { dayNumber: 5, verseRefs: ['EXO.1.1'] },
        { dayNumber: 1 },
        { dayNumber: 3, title: 'The fall' },
        { dayNumber: 4 },
        { title: 'Extra', verseRefs: ['PSA.1.1'] },
      ],
    });
    assert.deepEqual(
      edited.days.map(({ dayNumber, title, verseRefs, date }) => [
        dayNumber,
        title,
        verseRefs,
        date,
      ]),
      [
        [1, 'Day 5', ['EXO.1.1'], '2027-03-27'],
        [2, 'Day 1', ['GEN.1.1'], '2027-03-28'],
        [3, 'The fall', ['GEN.3.1'], '2027-03-29'],
        [4, 'Day 4', ['GEN.4.1'], '2027-03-30'],
        [5, 'Extra', ['PSA.1.1'], '2027-03-31'],
      ],
    );
    // Read 1 of days 1,3,4,5: 1; read 1-3: days 1 and 3 kept, 2; read all five: 4 kept.
    assert.deepEqual(
      edited.participants.map((participant) => participant.currentDay),
      [1, 2, 4],
    );
    assert.equal(edited.myCurrentDay, 1);

    const shortened = await as(owner).ok<Plan>('PUT', `/api/plans/${plan.id}/days`, {
      days: [{ dayNumber: 1 }, { dayNumber: 2 }],
    });
    assert.deepEqual(
      shortened.participants.map((participant) => participant.currentDay),
      [1, 2, 2],
    );
  });

  const badSchedules: [string, unknown, number, string][] = [
    ['a day the plan does not have', { days: [{ dayNumber: 7 }] }, 400, 'This plan has no day 7.'],
    [
      'a day named twice',
      { days: [{ dayNumber: 1 }, { dayNumber: 1 }] },
      400,
      'Day 1 is named twice.',
    ],
    ['no days on a published plan', { days: [] }, 409, 'A published plan needs at least one day.'],
    [
      'a wrong passage',
      { days: [{ verseRefs: ['JHN.99.1'] }] },
      400,
      '"JHN.99.1" is not a passage of the form BOOK.CHAPTER.VERSE, e.g. JHN.3.1.',
    ],
    ['no list', {}, 400, 'days is required.'],
  ];
  for (const [label, body, status, description] of badSchedules) {
    it(`refuses a schedule with ${label} and keeps the days`, async () => {
      const plan = await publishedPlan(service, owner);
      const reply = await as(owner).call('PUT', `/api/plans/${plan.id}/days`, body);
      assert.equal(reply.status, status);
      assert.equal(reply.body.description, description);
      const kept = await as(owner).ok<Plan>('GET', `/api/plans/${plan.id}`);
      assert.equal(kept.days.length, 2);
    });
  }

  it('lets a draft lose all its days', async () => {
    const draft = await as(owner).ok<Plan>('POST', '/api/plans', { title: 'Draft' });
    await as(owner).ok('POST', `/api/plans/${draft.id}/days`, { dayNumber: 1, verseRefs: [] });
    const emptied = await as(owner).ok<Plan>('PUT', `/api/plans/${draft.id}/days`, { days: [] });
    assert.deepEqual(emptied.days, []);
  });
});
