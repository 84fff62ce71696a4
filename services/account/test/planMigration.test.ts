import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import BetterSqlite3 from 'better-sqlite3';
import { hashPassword } from '../src/auth/passwords.js';
import { databaseFileName } from '../src/db/database.js';
import { migrations, migrationsTable } from '../src/db/migrations.js';
import { serviceConfig, TestService } from './helpers.js';
import type { Plan } from './planFixtures.js';

const ownerEmail = 'lydia@kovalin.test';
const password = 'Grace-4-all';

/** A service file as the service left it before churches and dated plans, with one plan. */
async function databaseBeforeChurches(file: string): Promise<void> {
  const db = new BetterSqlite3(file);
  try {
    db.exec(migrationsTable);
    for (const migration of migrations.filter(({ version }) => version <= 3)) {
      db.exec(migration.sql('sqlite'));
      db.prepare('INSERT INTO schema_migrations VALUES (?, ?, ?)').run(
        migration.version,
        migration.description,
        '2026-01-01T00:00:00.000Z',
      );
    }
    db.prepare(
      `INSERT INTO users (id, email, display_name, password_hash, role, created_at)
       VALUES ('u1', ?, 'Lydia', ?, 'Member', '2026-01-01T00:00:00.000Z')`,
    ).run(ownerEmail, await hashPassword(password));
    db.exec(`
      INSERT INTO plans (id, title, description, status, is_public, created_by, created_at)
        VALUES ('p1', 'Philippians', 'Four chapters', 'Active', 1, 'u1', '2026-01-02T00:00:00.000Z');
      INSERT INTO plan_days VALUES ('p1', 1, 'Partnership', '["PHP.1.3"]');
      INSERT INTO plan_participants (plan_id, user_id, current_day, joined_at)
        VALUES ('p1', 'u1', 1, '2026-01-03T00:00:00.000Z');
    `);
  } finally {
    db.close();
  }
}

describe('a service file from before churches and dated plans', () => {
  let service: TestService;
  before(async () => {
    const config = serviceConfig({ databaseUrl: undefined });
    await databaseBeforeChurches(path.join(config.dataDir, databaseFileName));
    service = await TestService.start(config);
  });
  after(() => service.stop());

  it('keeps every plan, undated and without a look, with the progress recorded', async () => {
    const session = await service.ok<{ accessToken: string }>('POST', '/api/auth/login', {
      body: { email: ownerEmail, password },
    });
    const plan = await service.ok<Plan>('GET', '/api/plans/p1', { token: session.accessToken });
    assert.deepEqual(
      {
        title: plan.title,
        description: plan.description,
        status: plan.status,
        startDate: plan.startDate,
        icon: plan.icon,
        color: plan.color,
        churchId: plan.churchId,
        days: plan.days,
        myCurrentDay: plan.myCurrentDay,
      },
      {
        title: 'Philippians',
        description: 'Four chapters',
        status: 'Active',
        startDate: null,
        icon: null,
        color: null,
        churchId: null,
        days: [{ dayNumber: 1, title: 'Partnership', verseRefs: ['PHP.1.3'], date: null }],
        myCurrentDay: 1,
      },
    );
  });
});
