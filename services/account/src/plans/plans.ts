import { randomUUID } from 'node:crypto';
import { nowIso, type Queryable } from '../db/database.js';

export type PlanStatus = 'Draft' | 'Active' | 'Archived' | 'Completed';

export interface PlanRow {
  id: string;
  title: string;
  description: string | null;
  status: PlanStatus;
  is_public: number;
  created_by: string;
  created_at: string;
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
}

export interface NewDay {
  dayNumber: number;
  title: string;
  verseRefs: string[];
}

/** Storage of reading plans with their days and participants. */
export class PlanStore {
  constructor(private readonly db: Queryable) {}

  find(id: string): Promise<PlanRow | undefined> {
    return this.db.get<PlanRow>('SELECT * FROM plans WHERE id = ?', [id]);
  }

  /** Keeps the plan's row, and so its days, to this transaction until it ends. */
  async holdInTransaction(id: string): Promise<void> {
    await this.db.get(`SELECT id FROM plans WHERE id = ?${this.db.dialect.forUpdate}`, [id]);
  }

  /** Plans the user owns or has joined, newest first. */
  listFor(userId: string): Promise<PlanRow[]> {
    return this.db.all<PlanRow>(
      `SELECT * FROM plans WHERE created_by = ?
         OR id IN (SELECT plan_id FROM plan_participants WHERE user_id = ?)
       ORDER BY created_at DESC, ${this.db.dialect.insertionOrder} DESC`,
      [userId, userId],
    );
  }

  async create(
    ownerId: string,
    title: string,
    description: string | null,
    isPublic: boolean,
  ): Promise<PlanRow> {
    const row: PlanRow = {
      id: randomUUID(),
      title,
      description,
      status: 'Draft',
      is_public: isPublic ? 1 : 0,
      created_by: ownerId,
      created_at: nowIso(),
    };
    await this.db.run(
      `INSERT INTO plans (id, title, description, status, is_public, created_by, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?)`,
      [
        row.id,
        row.title,
        row.description,
        row.status,
        row.is_public,
        row.created_by,
        row.created_at,
      ],
    );
    return row;
  }

  async setStatus(id: string, status: PlanStatus): Promise<void> {
    await this.db.run('UPDATE plans SET status = ? WHERE id = ?', [status, id]);
  }

  async delete(id: string): Promise<void> {
    await this.db.run('DELETE FROM plans WHERE id = ?', [id]);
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

  async addDay(planId: string, day: NewDay): Promise<void> {
    await this.db.run(
      'INSERT INTO plan_days (plan_id, day_number, title, verse_refs) VALUES (?, ?, ?, ?)',
      [planId, day.dayNumber, day.title, JSON.stringify(day.verseRefs)],
    );
  }

  async isParticipant(planId: string, userId: string): Promise<boolean> {
    const row = await this.db.get(
      'SELECT 1 FROM plan_participants WHERE plan_id = ? AND user_id = ?',
      [planId, userId],
    );
    return row !== undefined;
  }

  async join(planId: string, userId: string): Promise<void> {
    await this.db.run(
      `INSERT INTO plan_participants (plan_id, user_id, joined_at) VALUES (?, ?, ?)
       ON CONFLICT DO NOTHING`,
      [planId, userId, nowIso()],
    );
  }

  /** Progress only moves forward: marking an earlier day again changes nothing. */
  async recordProgress(planId: string, userId: string, dayNumber: number): Promise<void> {
    await this.db.run(
      `UPDATE plan_participants SET current_day = ?
       WHERE plan_id = ? AND user_id = ? AND current_day < ?`,
      [dayNumber, planId, userId, dayNumber],
    );
  }

  async toRecord(plan: PlanRow) {
    const [days, participants] = await Promise.all([
      this.db.all<DayRow>(
        'SELECT day_number, title, verse_refs FROM plan_days WHERE plan_id = ? ORDER BY day_number',
        [plan.id],
      ),
      this.db.all<ParticipantRow>(
        `SELECT p.user_id, u.display_name, p.current_day, p.joined_at
         FROM plan_participants p LEFT JOIN users u ON u.id = p.user_id
         WHERE p.plan_id = ? ORDER BY p.joined_at, p.${this.db.dialect.insertionOrder}`,
        [plan.id],
      ),
    ]);
    return {
      id: plan.id,
      title: plan.title,
      description: plan.description,
      status: plan.status,
      isPublic: plan.is_public === 1,
      createdBy: plan.created_by,
      createdAt: plan.created_at,
      days: days.map((day) => ({
        dayNumber: day.day_number,
        title: day.title,
        verseRefs: JSON.parse(day.verse_refs) as string[],
      })),
      participants: participants.map((participant) => ({
        userId: participant.user_id,
        displayName: participant.display_name ?? '',
        currentDay: participant.current_day,
        joinedAt: participant.joined_at,
      })),
    };
  }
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
