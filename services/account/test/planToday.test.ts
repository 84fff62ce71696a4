import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { addDays, dateIn, daysBetween, isCalendarDate } from '../src/plans/calendar.js';
import { TestService, type Session } from './helpers.js';
import { actingAs, publishedPlan } from './planFixtures.js';

interface Reading {
  planId: string;
  title: string;
  dayNumber: number;
  date: string;
  dayTitle: string;
  verseRefs: string[];
  currentDay: number;
  done: boolean;
  behindBy: number;
}

describe('calendar dates', () => {
  const validity: [string, boolean][] = [
    ['2027-03-28', true],
    ['2028-02-29', true],
    ['2027-02-29', false],
    ['2027-04-31', false],
    ['2027-3-28', false],
    ['28.03.2027', false],
  ];
  for (const [text, valid] of validity) {
    it(`${valid ? 'accepts' : 'refuses'} ${text}`, () => {
      assert.equal(isCalendarDate(text), valid);
    });
  }

  it('counts days across month ends, leap days and daylight-saving changes', () => {
    assert.equal(addDays('2027-03-27', 2), '2027-03-29');
    assert.equal(addDays('2028-02-28', 1), '2028-02-29');
    assert.equal(addDays('2027-10-30', 2), '2027-11-01');
    assert.equal(daysBetween('2027-03-27', '2027-03-29'), 2);
    assert.equal(daysBetween('2027-03-29', '2027-03-27'), -2);
  });

  const instants: [string, string, string][] = [
    ['2027-06-15T10:30:00Z', 'Pacific/Kiritimati', '2027-06-16'],
    ['2027-06-15T10:30:00Z', 'Pacific/Pago_Pago', '2027-06-14'],
    ['2027-03-28T00:30:00Z', 'Europe/Berlin', '2027-03-28'],
    ['2027-03-28T21:59:00Z', 'Europe/Berlin', '2027-03-28'],
    ['2027-03-28T22:00:00Z', 'Europe/Berlin', '2027-03-29'],
  ];
  for (const [instant, zone, date] of instants) {
    it(`reads ${instant} as ${date} in ${zone}`, () => {
      assert.equal(dateIn(zone, new Date(instant)), date);
    });
  }
});

describe("today's readings", () => {
  let service: TestService;
  let owner: Session;
  let member: Session;
  let now = new Date('2027-06-15T10:30:00Z');
  before(async () => {
    service = await TestService.start({}, { clock: () => now });
    owner = await service.register('Ezra');
    member = await service.register('Nehemiah');
  });
  after(() => service.stop());

  const as = (session: Session) => actingAs(service, session);
  const today = (session: Session, timeZone: string) =>
    as(session).ok<Reading[]>('GET', `/api/plans/today?timeZone=${encodeURIComponent(timeZone)}`);
  const fourDays = [['GEN.1.1'], ['GEN.2.1', 'PSA.8.1'], ['GEN.3.1'], ['GEN.4.1']];

  async function datedPlanWithMember(startDate: string) {
    const plan = await publishedPlan(service, owner, { days: fourDays, startDate });
    await as(member).ok('POST', `/api/plans/${plan.id}/join`);
    return plan;
  }

  const todayOf = async (session: Session, timeZone: string, planId: string) =>
    (await today(session, timeZone)).find((reading) => reading.planId === planId);

  it('gives the same instant its own day on each side of the date line', async () => {
    now = new Date('2027-06-15T10:30:00Z');
    const plan = await datedPlanWithMember('2027-06-14');
    const east = await todayOf(member, 'Pacific/Kiritimati', plan.id);
    const west = await todayOf(member, 'Pacific/Pago_Pago', plan.id);
    assert.deepEqual(
      [east?.dayNumber, east?.date, west?.dayNumber, west?.date],
      [3, '2027-06-16', 1, '2027-06-14'],
    );
    assert.deepEqual(
      {
        dayTitle: east?.dayTitle,
        verseRefs: east?.verseRefs,
        done: east?.done,
        behindBy: east?.behindBy,
      },
      { dayTitle: 'Day 3', verseRefs: ['GEN.3.1'], done: false, behindBy: 2 },
    );
  });

  const berlinNights: [string, number][] = [
    ['2027-03-28T00:30:00Z', 2],
    ['2027-03-28T21:59:00Z', 2],
    ['2027-03-28T22:30:00Z', 3],
    ['2027-03-29T21:30:00Z', 3],
  ];
  for (const [instant, dayNumber] of berlinNights) {
    it(`keeps Berlin's days whole across the spring change: ${instant} is day ${dayNumber}`, async () => {
      now = new Date(instant);
      const plan = await datedPlanWithMember('2027-03-27');
      const reading = await todayOf(member, 'Europe/Berlin', plan.id);
      assert.equal(reading?.dayNumber, dayNumber);
      assert.equal(reading.date, addDays('2027-03-27', dayNumber - 1));
    });
  }

  it('shows the day done once marked, and how far behind a reader is', async () => {
    now = new Date('2027-06-15T10:30:00Z');
    const plan = await datedPlanWithMember('2027-06-12');
    const standing = async () => {
      const reading = await todayOf(member, 'UTC', plan.id);
      return [reading?.dayNumber, reading?.currentDay, reading?.done, reading?.behindBy];
    };
    assert.deepEqual(await standing(), [4, 0, false, 3]);
    await as(member).ok('POST', `/api/plans/${plan.id}/progress`, { dayNumber: 2 });
    assert.deepEqual(await standing(), [4, 2, false, 1]);
    await as(member).ok('POST', `/api/plans/${plan.id}/progress`, { dayNumber: 4 });
    assert.deepEqual(await standing(), [4, 4, true, 0]);
    const ownersView = await todayOf(owner, 'UTC', plan.id);
    assert.deepEqual([ownersView?.currentDay, ownersView?.behindBy], [0, 3]);
  });

  it('lists only active plans of the caller that have a day today', async () => {
    now = new Date('2027-06-15T10:30:00Z');
    const listed = await datedPlanWithMember('2027-06-15');
    const undated = await publishedPlan(service, owner, { days: fourDays });
    const notYet = await datedPlanWithMember('2027-06-16');
    const over = await datedPlanWithMember('2027-06-11');
    const archived = await datedPlanWithMember('2027-06-15');
    await as(owner).ok('POST', `/api/plans/${archived.id}/archive`);
    const draft = await as(owner).ok<{ id: string }>('POST', '/api/plans', {
      title: 'Draft',
      startDate: '2027-06-15',
    });
    const notJoined = await publishedPlan(service, owner, {
      days: fourDays,
      startDate: '2027-06-15',
    });

    const ids = (await today(member, 'UTC')).map((reading) => reading.planId);
    assert.ok(ids.includes(listed.id));
    for (const absent of [undated, notYet, over, archived, draft, notJoined]) {
      assert.ok(!ids.includes(absent.id));
    }
    assert.ok((await today(owner, 'UTC')).some((reading) => reading.planId === notJoined.id));
  });

  const badZones: [string, string][] = [
    ['an unknown zone', '?timeZone=Mars%2FOlympus'],
    ['no zone', ''],
  ];
  for (const [label, query] of badZones) {
    it(`refuses ${label}`, async () => {
      const reply = await as(member).call('GET', `/api/plans/today${query}`);
      assert.equal(reply.status, 400);
      assert.equal(
        reply.body.description,
        'timeZone must be a time zone name such as Europe/Berlin.',
      );
    });
  }
});
