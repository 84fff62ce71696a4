import { createHash, randomBytes, randomUUID } from 'node:crypto';
import { nowIso, type Db } from '../db/database.js';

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

/** Opaque refresh tokens, stored only as hashes, rotating within a family on each use. */
export class RefreshTokens {
  private readonly statements;

  constructor(private readonly db: Db) {
    // Prepared once: a session refresh runs four statements and preparing them cost more.
    this.statements = {
      byHash: db.prepare<[string], RefreshTokenRow>(
        'SELECT * FROM refresh_tokens WHERE token_hash = ?',
      ),
      markUsed: db.prepare<[string, string]>(
        'UPDATE refresh_tokens SET used_at = ? WHERE token_hash = ?',
      ),
      revokeOfUser: db.prepare<[string, string]>(
        'UPDATE refresh_tokens SET revoked_at = ? WHERE user_id = ? AND revoked_at IS NULL',
      ),
      revokeFamily: db.prepare<[string, string]>(
        'UPDATE refresh_tokens SET revoked_at = ? WHERE family_id = ? AND revoked_at IS NULL',
      ),
      insert: db.prepare<[string, string, string, number, string]>(
        `INSERT INTO refresh_tokens (token_hash, user_id, family_id, session_version, expires_at)
         VALUES (?, ?, ?, ?, ?)`,
      ),
    };
  }

  /** Starts a new family (a new sign-in) and returns its first token. */
  issue(userId: string, sessionVersion: number): string {
    return this.insert(userId, randomUUID(), sessionVersion);
  }

  /**
   * Exchanges a token for the next one of its family. A token that was already used means it
   * leaked: the whole family is revoked so neither the thief nor the owner can go on with it.
   */
  rotate(token: string, currentSessionVersion: (userId: string) => number | null): RefreshOutcome {
    return this.db.transaction((): RefreshOutcome => {
      const row = this.statements.byHash.get(hashToken(token));
      if (row === undefined) return { kind: 'unknown' };
      if (row.revoked_at !== null) return { kind: 'revoked' };
      if (row.used_at !== null) {
        this.revokeFamily(row.family_id);
        return { kind: 'reused' };
      }
      if (Date.parse(row.expires_at) <= Date.now()) return { kind: 'expired' };
      if (currentSessionVersion(row.user_id) !== row.session_version) {
        this.revokeFamily(row.family_id);
        return { kind: 'revoked' };
      }
      this.statements.markUsed.run(nowIso(), row.token_hash);
      const next = this.insert(row.user_id, row.family_id, row.session_version);
      return {
        kind: 'rotated',
        userId: row.user_id,
        sessionVersion: row.session_version,
        token: next,
      };
    })();
  }

  /** Revokes the family of the given token, if it is one of this user's. */
  revokeFamilyOf(token: string, userId: string | null): void {
    const row = this.statements.byHash.get(hashToken(token));
    if (row !== undefined && (userId === null || row.user_id === userId)) {
      this.revokeFamily(row.family_id);
    }
  }

  revokeAllOfUser(userId: string): void {
    this.statements.revokeOfUser.run(nowIso(), userId);
  }

  private revokeFamily(familyId: string): void {
    this.statements.revokeFamily.run(nowIso(), familyId);
  }

  private insert(userId: string, familyId: string, sessionVersion: number): string {
    const token = randomBytes(32).toString('base64url');
    this.statements.insert.run(
      hashToken(token),
      userId,
      familyId,
      sessionVersion,
      new Date(Date.now() + lifetimeMs).toISOString(),
    );
    return token;
  }
}
