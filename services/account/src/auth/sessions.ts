import type { FastifyRequest } from 'fastify';
import type { Queryable } from '../db/database.js';
import { forbidden, unauthorized } from '../http/errors.js';
import { toUserRecord, UserStore, type UserRecord, type UserRow } from '../users/users.js';
import type { AccessTokens } from './accessTokens.js';
import type { RefreshTokens } from './refreshTokens.js';

export interface SessionAnswer {
  accessToken: string;
  refreshToken: string;
  user: UserRecord;
}

declare module 'fastify' {
  interface FastifyRequest {
    currentUser: UserRow | null;
  }
}

const bearerPrefix = /^Bearer\s+/i;

function bearerToken(request: FastifyRequest): string | null {
  const header = request.headers.authorization;
  return header === undefined || !bearerPrefix.test(header)
    ? null
    : header.replace(bearerPrefix, '').trim();
}

/** The 401 that makes the client renew its access token and repeat the request once. */
export const sessionNotValid = () =>
  unauthorized('Your session is not valid. Please sign in again.');

/** Signs people in and out; the one place that knows how tokens relate to accounts. */
export class Sessions {
  private readonly revocationListeners = new Set<(userId: string) => void>();

  constructor(
    private readonly users: UserStore,
    private readonly accessTokens: AccessTokens,
    private readonly refreshTokens: RefreshTokens,
  ) {}

  async start(user: UserRow): Promise<SessionAnswer> {
    return {
      accessToken: this.accessTokens.issue({
        userId: user.id,
        sessionVersion: user.session_version,
      }),
      refreshToken: await this.refreshTokens.issue(user.id, user.session_version),
      user: toUserRecord(user),
    };
  }

  async refresh(refreshToken: string): Promise<SessionAnswer> {
    const outcome = await this.refreshTokens.rotate(refreshToken, async (userId, tx) => {
      const user = await new UserStore(tx).findById(userId);
      return user !== undefined && user.is_active === 1 ? user.session_version : null;
    });
    switch (outcome.kind) {
      case 'rotated': {
        const user = await this.users.require(outcome.userId);
        const accessToken = this.accessTokens.issue({
          userId: user.id,
          sessionVersion: outcome.sessionVersion,
        });
        return { accessToken, refreshToken: outcome.token, user: toUserRecord(user) };
      }
      case 'reused':
        throw unauthorized('This sign-in was already renewed elsewhere. Please sign in again.');
      case 'expired':
        throw unauthorized('Your session has expired. Please sign in again.');
      default:
        throw unauthorized('Your session is no longer valid. Please sign in again.');
    }
  }

  /**
   * Ends every session of the account: access tokens by version, refresh tokens by revocation;
   * `within` a transaction when it is part of a larger change.
   */
  async revokeAll(userId: string, within?: Queryable): Promise<void> {
    await (within === undefined ? this.users : new UserStore(within)).bumpSessionVersion(userId);
    await this.refreshTokens.revokeAllOfUser(userId, within);
    for (const listener of this.revocationListeners) listener(userId);
  }

  revokeFamilyOf(refreshToken: string, userId: string | null): Promise<void> {
    return this.refreshTokens.revokeFamilyOf(refreshToken, userId);
  }

  onRevoked(listener: (userId: string) => void): void {
    this.revocationListeners.add(listener);
  }

  /** The active account a bearer token belongs to, or null when the token is not accepted. */
  async userForToken(token: string): Promise<UserRow | null> {
    const claims = this.accessTokens.verify(token);
    if (claims === null) return null;
    const user = await this.users.findById(claims.userId);
    if (user?.is_active !== 1 || user.session_version !== claims.sessionVersion) return null;
    return user;
  }

  userForRequest(request: FastifyRequest): Promise<UserRow | null> {
    const token = bearerToken(request);
    return token === null ? Promise.resolve(null) : this.userForToken(token);
  }

  /**
   * For routes where signing in is optional: null without a bearer token, but a token that is not
   * accepted is refused, so the client renews and repeats instead of acting as nobody.
   */
  async optionalUser(request: FastifyRequest): Promise<UserRow | null> {
    if (bearerToken(request) === null) return null;
    const user = await this.userForRequest(request);
    if (user === null) throw sessionNotValid();
    return user;
  }

  /** preHandler: only signed-in, active accounts pass. */
  readonly requireUser = (request: FastifyRequest): Promise<void> => this.admit(request, false);

  /** preHandler: the Admin role is checked against the account as stored, not the token. */
  readonly requireAdmin = (request: FastifyRequest): Promise<void> => this.admit(request, true);

  private async admit(request: FastifyRequest, needsAdmin: boolean): Promise<void> {
    request.currentUser = await this.userForRequest(request);
    if (request.currentUser === null) throw sessionNotValid();
    if (needsAdmin && request.currentUser.role !== 'Admin') {
      throw forbidden('Only administrators can do this.');
    }
  }
}

/** The signed-in user of a request that passed `requireUser`. */
export function signedInUser(request: FastifyRequest): UserRow {
  if (request.currentUser === null) throw unauthorized('Please sign in.');
  return request.currentUser;
}
