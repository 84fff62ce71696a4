import { randomUUID } from 'node:crypto';
import { nowIso, type Queryable } from '../db/database.js';
import { addDays } from './calendar.js';

export type PlanStatus = 'Draft' | 'Active' | 'Archived' | 'Completed';

export interface PlanRow {
  id: string;
  title: string;
  description: string | null;
  status: PlanStatus;
  is_public: number;
  created_by: string;
  created_at: string;
  start_date: string | null;
  icon: string | null;
  color: string | null;
  church_id: string | null;
  owner_name: string;
}

interface DayRow {
  day_number: number;
  title: string;
  verse_refs: string;
}

interface ParticipantRow {
  user_id: string;
  display_name: string | null;
  current_day: number;
  joined_at: string;
  last_read_at: string | null;
}

interface ChurchPlanRow extends PlanRow {
  member_count: number;
  day_count: number;
  is_joined: number;
}

export interface NewPlan {
  title: string;
  description: string | null;
  isPublic: boolean;
  startDate: string | null;
  icon: string | null;
  color: string | null;
}

/** The fields an owner may change after creating a plan, as stored. */
export type PlanChanges = Partial<
  Pick<PlanRow, 'title' | 'description' | 'is_public' | 'start_date' | 'icon' | 'color'>
>;

export interface NewDay {
  dayNumber: number;
  title: string;
  verseRefs: string[];
}

/**
 * One day of a replaced schedule: `from` names the existing day it keeps, if any, whose title and
 * passages stay where none are given.
 */
export interface ScheduledDay {
  from: number | undefined;
  title: string | undefined;
  verseRefs: string[] | undefined;
}

const planColumns = `p.id, p.title, p.description, p.status, p.is_public, p.created_by,
  p.created_at, p.start_date, p.icon, p.color, p.church_id, u.display_name AS owner_name`;

/** Plan rows with their owner's name; the owner's own progress row never counts as a member. */
const planSelect = `SELECT ${planColumns} FROM plans p JOIN users u ON u.id = p.created_by`;

/** What every plan answer carries, whether the whole plan or a summary. */
function planFields(plan: PlanRow, memberCount: number) {
  return {
    id: plan.id,
    title: plan.title,
    description: plan.description,
    status: plan.status,
    isPublic: plan.is_public === 1,
    createdBy: plan.created_by,
    createdAt: plan.created_at,
    startDate: plan.start_date,
    icon: plan.icon,
    color: plan.color,
    churchId: plan.church_id,
    ownerName: plan.owner_name,
    memberCount,
  };
}

export const dayDate = (startDate: string | null, dayNumber: number): string | null =>
  startDate === null ? null : addDays(startDate, dayNumber - 1);

/**
 * A member's progress after the schedule changed: the kept days they had completed. `kept` lists
 * the old numbers of the kept days in ascending order.
 */
export const progressAfterReschedule = (kept: readonly number[], currentDay: number): number =>
  kept.filter((oldNumber) => oldNumber <= currentDay).length;

/** Storage of reading plans with their days, participants and progress history. */
export class PlanStore {
  constructor(private readonly db: Queryable) {}

  find(id: string): Promise<PlanRow | undefined> {
    return this.db.get<PlanRow>(`${planSelect} WHERE p.id = ?`, [id]);
  }

  /** Keeps the plan's row, and so its days, to this transaction until it ends. */
  async holdInTransaction(id: string): Promise<void> {
    await this.db.get(`SELECT id FROM plans WHERE id = ?${this.db.dialect.forUpdate}`, [id]);
  }

  /** Plans the user owns or has joined, newest first. */
  listFor(userId: string): Promise<PlanRow[]> {
    return this.db.all<PlanRow>(
      `${planSelect} WHERE p.created_by = ?
         OR p.id IN (SELECT plan_id FROM plan_participants WHERE user_id = ?)
       ORDER BY p.created_at DESC, p.${this.db.dialect.insertionOrder} DESC`,
      [userId, userId],
    );
  }

  /** Active plans the user owns or has joined that have a start date. */
  listDatedActiveFor(userId: string): Promise<PlanRow[]> {
    return this.db.all<PlanRow>(
      `${planSelect} WHERE p.status = 'Active' AND p.start_date IS NOT NULL
         AND (p.created_by = ?
           OR p.id IN (SELECT plan_id FROM plan_participants WHERE user_id = ?))
       ORDER BY p.title, p.id`,
      [userId, userId],
    );
  }

  async create(ownerId: string, churchId: string | null, plan: NewPlan): Promise<PlanRow> {
    const id = randomUUID();
    await this.db.run(
      `INSERT INTO plans (id, title, description, status, is_public, created_by, created_at,
         start_date, icon, color, church_id)
       VALUES (?, ?, ?, 'Draft', ?, ?, ?, ?, ?, ?, ?)`,
      [
        id,
        plan.title,
        plan.description,
        plan.isPublic ? 1 : 0,
        ownerId,
        nowIso(),
        plan.startDate,
        plan.icon,
        plan.color,
        churchId,
      ],
    );
    const row = await this.find(id);
    if (row === undefined) throw new Error(`plan ${id} vanished`);
    return row;
  }

  async update(id: string, changes: PlanChanges): Promise<void> {
    const entries = Object.entries(changes);
    if (entries.length === 0) return;
    // Column names come from the typed key list above, never from request input.
    const assignments = entries.map(([column]) => `${column} = ?`).join(', ');
    await this.db.run(`UPDATE plans SET ${assignments} WHERE id = ?`, [
      ...entries.map(([, value]) => value),
      id,
    ]);
  }

  async setStatus(id: string, status: PlanStatus): Promise<void> {
    await this.db.run('UPDATE plans SET status = ? WHERE id = ?', [status, id]);
  }

  async delete(id: string): Promise<void> {
    await this.db.run('DELETE FROM plans WHERE id = ?', [id]);
  }

  /** The owner's plans made before they belonged to a church join the directory of their church. */
  async adoptIntoChurch(ownerId: string, churchId: string): Promise<void> {
    await this.db.run('UPDATE plans SET church_id = ? WHERE created_by = ? AND church_id IS NULL', [
      churchId,
      ownerId,
    ]);
  }

  async dayCount(planId: string): Promise<number> {
    const row = await this.db.get<{ n: number }>(
      'SELECT COUNT(*) AS n FROM plan_days WHERE plan_id = ?',
      [planId],
    );
    return row?.n ?? 0;
  }

  async hasDay(planId: string, dayNumber: number): Promise<boolean> {
    const row = await this.db.get('SELECT 1 FROM plan_days WHERE plan_id = ? AND day_number = ?', [
      planId,
      dayNumber,
    ]);
    return row !== undefined;
  }

  async day(planId: string, dayNumber: number): Promise<NewDay | undefined> {
    const row = await this.db.get<DayRow>(
      'SELECT day_number, title, verse_refs FROM plan_days WHERE plan_id = ? AND day_number = ?',
      [planId, dayNumber],
    );
    return row === undefined ? undefined : toDay(row);
  }

  async days(planId: string): Promise<NewDay[]> {
    const rows = await this.db.all<DayRow>(
      'SELECT day_number, title, verse_refs FROM plan_days WHERE plan_id = ? ORDER BY day_number',
      [planId],
    );
    return rows.map(toDay);
  }

  async addDay(planId: string, day: NewDay): Promise<void> {
    await this.db.run(
      'INSERT INTO plan_days (plan_id, day_number, title, verse_refs) VALUES (?, ?, ?, ?)',
      [planId, day.dayNumber, day.title, JSON.stringify(day.verseRefs)],
    );
  }

  /**
   * Replaces the days with `schedule` in its order, and moves everyone's progress to the kept days
   * they had completed. Run inside a transaction that holds the plan.
   */
  async replaceDays(planId: string, schedule: readonly ScheduledDay[]): Promise<void> {
    const existing = new Map((await this.days(planId)).map((day) => [day.dayNumber, day]));
    await this.db.run('DELETE FROM plan_days WHERE plan_id = ?', [planId]);
    for (const [index, day] of schedule.entries()) {
      const kept = day.from === undefined ? undefined : existing.get(day.from);
      await this.addDay(planId, {
        dayNumber: index + 1,
        title: day.title ?? kept?.title ?? '',
        verseRefs: day.verseRefs ?? kept?.verseRefs ?? [],
      });
    }
    const kept = schedule
      .flatMap((day) => (day.from === undefined ? [] : [day.from]))
      .sort((a, b) => a - b);
    await this.rescheduleProgress(planId, kept);
  }

  /**
   * The new value never exceeds the old one, so updating the old values in ascending order never
   * touches a row twice.
   */
  private async rescheduleProgress(planId: string, kept: readonly number[]): Promise<void> {
    const reached = await this.db.all<{ current_day: number }>(
      `SELECT DISTINCT current_day FROM plan_participants
       WHERE plan_id = ? AND current_day > 0 ORDER BY current_day`,
      [planId],
    );
    for (const { current_day: before } of reached) {
      const after = progressAfterReschedule(kept, before);
      if (after !== before) {
        await this.db.run(
          'UPDATE plan_participants SET current_day = ? WHERE plan_id = ? AND current_day = ?',
          [after, planId, before],
        );
      }
    }
  }

  async isParticipant(planId: string, userId: string): Promise<boolean> {
    return (await this.currentDay(planId, userId)) !== undefined;
  }

  /** Days the user completed, whether member or owner; undefined when they have no progress row. */
  async currentDay(planId: string, userId: string): Promise<number | undefined> {
    const row = await this.db.get<{ current_day: number }>(
      'SELECT current_day FROM plan_participants WHERE plan_id = ? AND user_id = ?',
      [planId, userId],
    );
    return row?.current_day;
  }

  async join(planId: string, userId: string): Promise<void> {
    await this.db.run(
      `INSERT INTO plan_participants (plan_id, user_id, joined_at) VALUES (?, ?, ?)
       ON CONFLICT DO NOTHING`,
      [planId, userId, nowIso()],
    );
  }

  /** Ends a membership with its progress; answers whether there was one. */
  async removeParticipant(planId: string, userId: string): Promise<boolean> {
    return (
      (await this.db.run('DELETE FROM plan_participants WHERE plan_id = ? AND user_id = ?', [
        planId,
        userId,
      ])) > 0
    );
  }

  /**
   * Progress only moves forward: marking an earlier day again changes nothing but the record. The
   * owner's progress lives in a participant row of its own, made on their first mark.
   */
  async recordProgress(planId: string, userId: string, dayNumber: number): Promise<void> {
    const at = nowIso();
    await this.join(planId, userId);
    await this.db.run(
      `UPDATE plan_participants SET current_day = ?, last_read_at = ?
       WHERE plan_id = ? AND user_id = ? AND current_day < ?`,
      [dayNumber, at, planId, userId, dayNumber],
    );
    await this.recordEvent(planId, userId, 'done', dayNumber, at);
  }

  /** Moves the user's progress back one day; answers the new value, or undefined at 0. */
  async undoProgress(planId: string, userId: string): Promise<number | undefined> {
    const changed = await this.db.run(
      `UPDATE plan_participants SET current_day = current_day - 1
       WHERE plan_id = ? AND user_id = ? AND current_day > 0`,
      [planId, userId],
    );
    const after = changed === 0 ? undefined : await this.currentDay(planId, userId);
    if (after !== undefined) await this.recordEvent(planId, userId, 'undo', after + 1, nowIso());
    return after;
  }

  private async recordEvent(
    planId: string,
    userId: string,
    action: 'done' | 'undo',
    dayNumber: number,
    at: string,
  ): Promise<void> {
    await this.db.run(
      `INSERT INTO plan_progress_events (plan_id, user_id, action, day_number, recorded_at)
       VALUES (?, ?, ?, ?, ?)`,
      [planId, userId, action, dayNumber, at],
    );
  }

  /** The plan's members in the order they joined; the owner's own progress row is not one. */
  members(plan: PlanRow): Promise<ParticipantRow[]> {
    return this.db.all<ParticipantRow>(
      `SELECT p.user_id, u.display_name, p.current_day, p.joined_at, p.last_read_at
       FROM plan_participants p JOIN users u ON u.id = p.user_id
       WHERE p.plan_id = ? AND p.user_id <> ?
       ORDER BY p.joined_at, p.${this.db.dialect.insertionOrder}`,
      [plan.id, plan.created_by],
    );
  }

  /** The church's public, active plans, newest first, as the directory lists them to `viewerId`. */
  async churchDirectory(churchId: string, viewerId: string) {
    const rows = await this.db.all<ChurchPlanRow>(
      `SELECT ${planColumns},
         (SELECT COUNT(*) FROM plan_participants m
          WHERE m.plan_id = p.id AND m.user_id <> p.created_by) AS member_count,
         (SELECT COUNT(*) FROM plan_days d WHERE d.plan_id = p.id) AS day_count,
         CASE WHEN EXISTS (SELECT 1 FROM plan_participants j
           WHERE j.plan_id = p.id AND j.user_id = ? AND j.user_id <> p.created_by)
         THEN 1 ELSE 0 END AS is_joined
       FROM plans p JOIN users u ON u.id = p.created_by
       WHERE p.church_id = ? AND p.is_public = 1 AND p.status = 'Active'
       ORDER BY p.created_at DESC, p.${this.db.dialect.insertionOrder} DESC`,
      [viewerId, churchId],
    );
    return rows.map((row) => ({
      ...planFields(row, row.member_count),
      dayCount: row.day_count,
      isJoined: row.is_joined === 1,
    }));
  }

  /** The whole plan as `viewerId` sees it, with their own progress. */
  async toRecord(plan: PlanRow, viewerId: string) {
    const [days, members, myCurrentDay] = await Promise.all([
      this.days(plan.id),
      this.members(plan),
      this.currentDay(plan.id, viewerId),
    ]);
    return {
      ...planFields(plan, members.length),
      myCurrentDay: myCurrentDay ?? 0,
      days: days.map((day) => ({ ...day, date: dayDate(plan.start_date, day.dayNumber) })),
      participants: members.map((member) => ({
        userId: member.user_id,
        displayName: member.display_name ?? '',
        currentDay: member.current_day,
        joinedAt: member.joined_at,
      })),
    };
  }

  async memberList(plan: PlanRow) {
    return (await this.members(plan)).map((member) => ({
      userId: member.user_id,
      displayName: member.display_name ?? '',
      dayReached: member.current_day,
      lastReadAt: member.last_read_at,
      joinedAt: member.joined_at,
    }));
  }
}

function toDay(row: DayRow): NewDay {
  return {
    dayNumber: row.day_number,
    title: row.title,
    verseRefs: JSON.parse(row.verse_refs) as string[],
  };
}

/** Owners and participants always see a plan; others only once it is public and published. */
export async function canSeePlan(
  plans: PlanStore,
  plan: PlanRow,
  userId: string,
): Promise<boolean> {
  return (
    (plan.is_public === 1 && plan.status !== 'Draft') || (await isPlanMember(plans, plan, userId))
  );
}

export async function isPlanMember(
  plans: PlanStore,
  plan: PlanRow,
  userId: string,
): Promise<boolean> {
  return plan.created_by === userId || plans.isParticipant(plan.id, userId);
}
