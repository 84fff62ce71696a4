import { createHash, randomBytes, randomUUID } from 'node:crypto';
import { nowIso, type Queryable } from '../db/database.js';

interface ChurchRow {
  id: string;
  name: string;
  created_at: string;
  member_count: number;
}

export interface InvitationRow {
  church_id: string;
  expires_at: string;
  used_at: string | null;
}

export interface ChurchRecord {
  id: string;
  name: string;
  createdAt: string;
  memberCount: number;
}

const toChurchRecord = (row: ChurchRow): ChurchRecord => ({
  id: row.id,
  name: row.name,
  createdAt: row.created_at,
  memberCount: row.member_count,
});

const churchSelect = `SELECT c.id, c.name, c.created_at,
  (SELECT COUNT(*) FROM users u WHERE u.church_id = c.id) AS member_count
  FROM churches c`;

/** Invitation links carry the token; only its hash is kept, as for refresh tokens. */
const tokenHash = (token: string): string => createHash('sha256').update(token).digest('hex');

/** Churches, who belongs to them, and their invitation links. */
export class ChurchStore {
  constructor(private readonly db: Queryable) {}

  async find(id: string): Promise<ChurchRecord | undefined> {
    const row = await this.db.get<ChurchRow>(`${churchSelect} WHERE c.id = ?`, [id]);
    return row === undefined ? undefined : toChurchRecord(row);
  }

  async list(): Promise<ChurchRecord[]> {
    return (await this.db.all<ChurchRow>(`${churchSelect} ORDER BY c.name, c.id`)).map(
      toChurchRecord,
    );
  }

  async create(name: string): Promise<ChurchRecord> {
    const church = { id: randomUUID(), name, createdAt: nowIso(), memberCount: 0 };
    await this.db.run('INSERT INTO churches (id, name, created_at) VALUES (?, ?, ?)', [
      church.id,
      church.name,
      church.createdAt,
    ]);
    return church;
  }

  /** An account belongs to one church at most: this moves it out of any other. */
  async setMember(churchId: string, userId: string, isChurchAdmin: boolean): Promise<void> {
    await this.db.run('UPDATE users SET church_id = ?, is_church_admin = ? WHERE id = ?', [
      churchId,
      isChurchAdmin ? 1 : 0,
      userId,
    ]);
  }

  /** A new single-use link; answers the token, which is not kept. */
  async invite(churchId: string, createdBy: string, now: Date, expiresAt: Date): Promise<string> {
    const token = randomBytes(32).toString('base64url');
    await this.db.run(
      `INSERT INTO church_invitations (token_hash, church_id, created_by, created_at, expires_at)
       VALUES (?, ?, ?, ?, ?)`,
      [tokenHash(token), churchId, createdBy, now.toISOString(), expiresAt.toISOString()],
    );
    return token;
  }

  /** The invitation, held for the rest of the transaction so that it is used once. */
  invitation(token: string): Promise<InvitationRow | undefined> {
    return this.db.get<InvitationRow>(
      `SELECT church_id, expires_at, used_at FROM church_invitations
       WHERE token_hash = ?${this.db.dialect.forUpdate}`,
      [tokenHash(token)],
    );
  }

  async useInvitation(token: string, userId: string, at: Date): Promise<void> {
    await this.db.run(
      'UPDATE church_invitations SET used_by = ?, used_at = ? WHERE token_hash = ?',
      [userId, at.toISOString(), tokenHash(token)],
    );
  }
}
