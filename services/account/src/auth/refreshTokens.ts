import { createHash, randomBytes, randomUUID } from 'node:crypto';
import { nowIso, type Database, type Queryable } from '../db/database.js';

const lifetimeMs = 30 * 24 * 60 * 60 * 1000;

interface RefreshTokenRow {
  token_hash: string;
  user_id: string;
  family_id: string;
  session_version: number;
  expires_at: string;
  used_at: string | null;
  revoked_at: string | null;
}

export type RefreshOutcome =
  | { kind: 'rotated'; userId: string; sessionVersion: number; token: string }
  | { kind: 'unknown' | 'expired' | 'revoked' }
  | { kind: 'reused' };

const hashToken = (token: string): string => createHash('sha256').update(token).digest('base64');

const byHash = (forUpdate: string) =>
  `SELECT * FROM refresh_tokens WHERE token_hash = ?${forUpdate}`;

/** Opaque refresh tokens, stored only as hashes, rotating within a family on each use. */
export class RefreshTokens {
  constructor(private readonly db: Database) {}

  /** Starts a new family (a new sign-in) and returns its first token. */
  issue(userId: string, sessionVersion: number): Promise<string> {
    return insert(this.db, userId, randomUUID(), sessionVersion);
  }

  /**
   * Exchanges a token for the next one of its family. A token that was already used means it
   * leaked: the whole family is revoked so neither the thief nor the owner can go on with it.
   * The row stays locked until the exchange ends, so two processes cannot both exchange it.
   */
  rotate(
    token: string,
    currentSessionVersion: (userId: string, tx: Queryable) => Promise<number | null>,
  ): Promise<RefreshOutcome> {
    return this.db.transaction(async (tx): Promise<RefreshOutcome> => {
      const row = await tx.get<RefreshTokenRow>(byHash(tx.dialect.forUpdate), [hashToken(token)]);
      if (row === undefined) return { kind: 'unknown' };
      if (row.revoked_at !== null) return { kind: 'revoked' };
      if (row.used_at !== null) {
        await revokeFamily(tx, row.family_id);
        return { kind: 'reused' };
      }
      if (Date.parse(row.expires_at) <= Date.now()) return { kind: 'expired' };
      if ((await currentSessionVersion(row.user_id, tx)) !== row.session_version) {
        await revokeFamily(tx, row.family_id);
        return { kind: 'revoked' };
      }
      await tx.run('UPDATE refresh_tokens SET used_at = ? WHERE token_hash = ?', [
        nowIso(),
        row.token_hash,
      ]);
      const next = await insert(tx, row.user_id, row.family_id, row.session_version);
      return {
        kind: 'rotated',
        userId: row.user_id,
        sessionVersion: row.session_version,
        token: next,
      };
    });
  }

  /** Revokes the family of the given token, if it is one of this user's. */
  async revokeFamilyOf(token: string, userId: string | null): Promise<void> {
    const row = await this.db.get<RefreshTokenRow>(byHash(''), [hashToken(token)]);
    if (row !== undefined && (userId === null || row.user_id === userId)) {
      await revokeFamily(this.db, row.family_id);
    }
  }

  async revokeAllOfUser(userId: string, within: Queryable = this.db): Promise<void> {
    await within.run(
      'UPDATE refresh_tokens SET revoked_at = ? WHERE user_id = ? AND revoked_at IS NULL',
      [nowIso(), userId],
    );
  }
}

async function revokeFamily(db: Queryable, familyId: string): Promise<void> {
  await db.run(
    'UPDATE refresh_tokens SET revoked_at = ? WHERE family_id = ? AND revoked_at IS NULL',
    [nowIso(), familyId],
  );
}

async function insert(
  db: Queryable,
  userId: string,
  familyId: string,
  sessionVersion: number,
): Promise<string> {
  const token = randomBytes(32).toString('base64url');
  await db.run(
    `INSERT INTO refresh_tokens (token_hash, user_id, family_id, session_version, expires_at)
     VALUES (?, ?, ?, ?, ?)`,
    [
      hashToken(token),
      userId,
      familyId,
      sessionVersion,
      new Date(Date.now() + lifetimeMs).toISOString(),
    ],
  );
  return token;
}
