import { randomUUID } from 'node:crypto';
import { nowIso, type Queryable } from '../db/database.js';

export const roles = ['Member', 'Presenter', 'Pastor', 'Admin'] as const;
export type Role = (typeof roles)[number];

export interface UserRow {
  id: string;
  email: string;
  display_name: string;
  password_hash: string;
  role: Role;
  church_id: string | null;
  is_church_admin: number;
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

/** Data access for accounts, on the database or inside one of its transactions. */
export class UserStore {
  constructor(private readonly db: Queryable) {}

  findById(id: string): Promise<UserRow | undefined> {
    return this.db.get<UserRow>('SELECT * FROM users WHERE id = ?', [id]);
  }

  findByEmail(email: string): Promise<UserRow | undefined> {
    return this.db.get<UserRow>('SELECT * FROM users WHERE email = ?', [normaliseEmail(email)]);
  }

  async create(user: NewUser): Promise<UserRow> {
    const id = randomUUID();
    await this.db.run(
      `INSERT INTO users (id, email, display_name, password_hash, role, created_at)
       VALUES (?, ?, ?, ?, ?, ?)`,
      [id, normaliseEmail(user.email), user.displayName, user.passwordHash, user.role, nowIso()],
    );
    return this.require(id);
  }

  async require(id: string): Promise<UserRow> {
    const row = await this.findById(id);
    if (row === undefined) throw new Error(`user ${id} vanished`);
    return row;
  }

  async update(
    id: string,
    changes: Partial<
      Pick<UserRow, 'display_name' | 'role' | 'is_active' | 'password_hash' | 'last_login_at'>
    >,
  ): Promise<UserRow> {
    const entries = Object.entries(changes);
    if (entries.length > 0) {
      // Column names come from the typed key list above, never from request input.
      const assignments = entries.map(([column]) => `${column} = ?`).join(', ');
      await this.db.run(`UPDATE users SET ${assignments} WHERE id = ?`, [
        ...entries.map(([, value]) => value),
        id,
      ]);
    }
    return this.require(id);
  }

  /** Invalidates every access token issued before now; refresh tokens are revoked separately. */
  async bumpSessionVersion(id: string): Promise<void> {
    await this.db.run('UPDATE users SET session_version = session_version + 1 WHERE id = ?', [id]);
  }

  async countActiveAdmins(): Promise<number> {
    const row = await this.db.get<{ n: number }>(
      "SELECT COUNT(*) AS n FROM users WHERE role = 'Admin' AND is_active = 1",
    );
    return row?.n ?? 0;
  }

  async hasAdmin(): Promise<boolean> {
    return (await this.db.get("SELECT 1 FROM users WHERE role = 'Admin' LIMIT 1")) !== undefined;
  }

  async delete(id: string): Promise<void> {
    await this.db.run('DELETE FROM users WHERE id = ?', [id]);
  }
}
