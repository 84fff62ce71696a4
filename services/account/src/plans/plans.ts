import { randomUUID } from 'node:crypto';
import { nowIso, type Db } from '../db/database.js';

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

/** Storage of reading plans with their days and participants; statements prepared once. */
export class PlanStore {
  private readonly statements;

  constructor(db: Db) {
    this.statements = {
      byId: db.prepare<[string], PlanRow>('SELECT * FROM plans WHERE id = ?'),
      ofUser: db.prepare<[string, string], PlanRow>(
        `SELECT * FROM plans WHERE created_by = ?
           OR id IN (SELECT plan_id FROM plan_participants WHERE user_id = ?)
         ORDER BY created_at DESC, rowid DESC`,
      ),
      insert: db.prepare<[PlanRow]>(
        `INSERT INTO plans (id, title, description, status, is_public, created_by, created_at)
         VALUES (@id, @title, @description, @status, @is_public, @created_by, @created_at)`,
      ),
      setStatus: db.prepare<[PlanStatus, string]>('UPDATE plans SET status = ? WHERE id = ?'),
      remove: db.prepare<[string]>('DELETE FROM plans WHERE id = ?'),
      dayCount: db.prepare<[string], { n: number }>(
        'SELECT COUNT(*) AS n FROM plan_days WHERE plan_id = ?',
      ),
      hasDay: db.prepare<[string, number]>(
        'SELECT 1 FROM plan_days WHERE plan_id = ? AND day_number = ?',
      ),
      addDay: db.prepare<[string, number, string, string]>(
        'INSERT INTO plan_days (plan_id, day_number, title, verse_refs) VALUES (?, ?, ?, ?)',
      ),
      isParticipant: db.prepare<[string, string]>(
        'SELECT 1 FROM plan_participants WHERE plan_id = ? AND user_id = ?',
      ),
      join: db.prepare<[string, string, string]>(
        'INSERT OR IGNORE INTO plan_participants (plan_id, user_id, joined_at) VALUES (?, ?, ?)',
      ),
      recordProgress: db.prepare<[number, string, string]>(
        'UPDATE plan_participants SET current_day = MAX(current_day, ?) WHERE plan_id = ? AND user_id = ?',
      ),
      days: db.prepare<[string], DayRow>(
        'SELECT day_number, title, verse_refs FROM plan_days WHERE plan_id = ? ORDER BY day_number',
      ),
      participants: db.prepare<[string], ParticipantRow>(
        `SELECT p.user_id, u.display_name, p.current_day, p.joined_at
         FROM plan_participants p LEFT JOIN users u ON u.id = p.user_id
         WHERE p.plan_id = ? ORDER BY p.joined_at, p.rowid`,
      ),
    };
  }

  find(id: string): PlanRow | undefined {
    return this.statements.byId.get(id);
  }

  /** Plans the user owns or has joined, newest first. */
  listFor(userId: string): PlanRow[] {
    return this.statements.ofUser.all(userId, userId);
  }

  create(ownerId: string, title: string, description: string | null, isPublic: boolean): PlanRow {
    const row: PlanRow = {
      id: randomUUID(),
      title,
      description,
      status: 'Draft',
      is_public: isPublic ? 1 : 0,
      created_by: ownerId,
      created_at: nowIso(),
    };
    this.statements.insert.run(row);
    return row;
  }

  setStatus(id: string, status: PlanStatus): void {
    this.statements.setStatus.run(status, id);
  }

  delete(id: string): void {
    this.statements.remove.run(id);
  }

  dayCount(planId: string): number {
    return this.statements.dayCount.get(planId)?.n ?? 0;
  }

  hasDay(planId: string, dayNumber: number): boolean {
    return this.statements.hasDay.get(planId, dayNumber) !== undefined;
  }

  addDay(planId: string, day: NewDay): void {
    this.statements.addDay.run(planId, day.dayNumber, day.title, JSON.stringify(day.verseRefs));
  }

  isParticipant(planId: string, userId: string): boolean {
    return this.statements.isParticipant.get(planId, userId) !== undefined;
  }

  join(planId: string, userId: string): void {
    this.statements.join.run(planId, userId, nowIso());
  }

  /** Progress only moves forward: marking an earlier day again changes nothing. */
  recordProgress(planId: string, userId: string, dayNumber: number): void {
    this.statements.recordProgress.run(dayNumber, planId, userId);
  }

  toRecord(plan: PlanRow) {
    const days = this.statements.days.all(plan.id);
    const participants = this.statements.participants.all(plan.id);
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
export function canSeePlan(plans: PlanStore, plan: PlanRow, userId: string): boolean {
  return (
    plan.created_by === userId ||
    plans.isParticipant(plan.id, userId) ||
    (plan.is_public === 1 && plan.status !== 'Draft')
  );
}

export function isPlanMember(plans: PlanStore, plan: PlanRow, userId: string): boolean {
  return plan.created_by === userId || plans.isParticipant(plan.id, userId);
}
