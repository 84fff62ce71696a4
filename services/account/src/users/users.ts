import { randomUUID } from 'node:crypto';
import { nowIso, type Db } from '../db/database.js';

export const roles = ['Member', 'Presenter', 'Pastor', 'Admin'] as const;
export type Role = (typeof roles)[number];

export interface UserRow {
  id: string;
  email: string;
  display_name: string;
  password_hash: string;
  role: Role;
  church_id: string | null;
  is_email_verified: number;
  is_active: number;
  session_version: number;
  created_at: string;
  last_login_at: string | null;
}

export interface UserRecord {
  id: string;
  email: string;
  displayName: string;
  role: Role;
  churchId: string | null;
  isEmailVerified: boolean;
  isActive: boolean;
  createdAt: string;
}

export interface AdminUserRecord extends UserRecord {
  lastLoginAt: string | null;
  sessionVersion: number;
}

export function toUserRecord(row: UserRow): UserRecord {
  return {
    id: row.id,
    email: row.email,
    displayName: row.display_name,
    role: row.role,
    churchId: row.church_id,
    isEmailVerified: row.is_email_verified === 1,
    isActive: row.is_active === 1,
    createdAt: row.created_at,
  };
}

export function toAdminUserRecord(row: UserRow): AdminUserRecord {
  return {
    ...toUserRecord(row),
    lastLoginAt: row.last_login_at,
    sessionVersion: row.session_version,
  };
}

export const normaliseEmail = (email: string): string => email.trim().toLowerCase();

export interface NewUser {
  email: string;
  displayName: string;
  passwordHash: string;
  role: Role;
}

/** Data access for accounts; every statement is prepared once per database. */
export class UserStore {
  private readonly byId;
  private readonly byEmail;
  private readonly insertRow;

  constructor(private readonly db: Db) {
    this.byId = db.prepare<[string], UserRow>('SELECT * FROM users WHERE id = ?');
    this.byEmail = db.prepare<[string], UserRow>('SELECT * FROM users WHERE email = ?');
    this.insertRow = db.prepare(
      `INSERT INTO users (id, email, display_name, password_hash, role, created_at)
       VALUES (@id, @email, @displayName, @passwordHash, @role, @createdAt)`,
    );
  }

  findById(id: string): UserRow | undefined {
    return this.byId.get(id);
  }

  findByEmail(email: string): UserRow | undefined {
    return this.byEmail.get(normaliseEmail(email));
  }

  create(user: NewUser): UserRow {
    const id = randomUUID();
    this.insertRow.run({ ...user, email: normaliseEmail(user.email), id, createdAt: nowIso() });
    return this.require(id);
  }

  require(id: string): UserRow {
    const row = this.findById(id);
    if (row === undefined) throw new Error(`user ${id} vanished`);
    return row;
  }

  update(
    id: string,
    changes: Partial<
      Pick<UserRow, 'display_name' | 'role' | 'is_active' | 'password_hash' | 'last_login_at'>
    >,
  ): UserRow {
    const columns = Object.keys(changes);
    if (columns.length > 0) {
      // Column names come from the typed key list above, never from request input.
      const assignments = columns.map((column) => `${column} = @${column}`).join(', ');
      this.db.prepare(`UPDATE users SET ${assignments} WHERE id = @id`).run({ ...changes, id });
    }
    return this.require(id);
  }

  /** Invalidates every access token issued before now; refresh tokens are revoked separately. */
  bumpSessionVersion(id: string): void {
    this.db.prepare('UPDATE users SET session_version = session_version + 1 WHERE id = ?').run(id);
  }

  countActiveAdmins(): number {
    const row = this.db
      .prepare<[], { n: number }>(
        "SELECT COUNT(*) AS n FROM users WHERE role = 'Admin' AND is_active = 1",
      )
      .get();
    return row?.n ?? 0;
  }

  hasAdmin(): boolean {
    return this.db.prepare("SELECT 1 FROM users WHERE role = 'Admin' LIMIT 1").get() !== undefined;
  }

  delete(id: string): void {
    this.db.prepare('DELETE FROM users WHERE id = ?').run(id);
  }
}
