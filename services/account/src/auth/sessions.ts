import type { FastifyReply, FastifyRequest, HookHandlerDoneFunction } from 'fastify';
import { forbidden, unauthorized, type HttpError } from '../http/errors.js';
import { toUserRecord, type UserRecord, type UserRow, type UserStore } from '../users/users.js';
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

  start(user: UserRow): SessionAnswer {
    return {
      accessToken: this.accessTokens.issue({
        userId: user.id,
        sessionVersion: user.session_version,
      }),
      refreshToken: this.refreshTokens.issue(user.id, user.session_version),
      user: toUserRecord(user),
    };
  }

  refresh(refreshToken: string): SessionAnswer {
    const outcome = this.refreshTokens.rotate(refreshToken, (userId) => {
      const user = this.users.findById(userId);
      return user !== undefined && user.is_active === 1 ? user.session_version : null;
    });
    switch (outcome.kind) {
      case 'rotated': {
        const user = this.users.require(outcome.userId);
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

  /** Ends every session of the account: access tokens by version, refresh tokens by revocation. */
  revokeAll(userId: string): void {
    this.users.bumpSessionVersion(userId);
    this.refreshTokens.revokeAllOfUser(userId);
    for (const listener of this.revocationListeners) listener(userId);
  }

  revokeFamilyOf(refreshToken: string, userId: string | null): void {
    this.refreshTokens.revokeFamilyOf(refreshToken, userId);
  }

  onRevoked(listener: (userId: string) => void): void {
    this.revocationListeners.add(listener);
  }

  /** The active account a bearer token belongs to, or null when the token is not accepted. */
  userForToken(token: string): UserRow | null {
    const claims = this.accessTokens.verify(token);
    if (claims === null) return null;
    const user = this.users.findById(claims.userId);
    if (user?.is_active !== 1 || user.session_version !== claims.sessionVersion) return null;
    return user;
  }

  userForRequest(request: FastifyRequest): UserRow | null {
    const token = bearerToken(request);
    return token === null ? null : this.userForToken(token);
  }

  /**
   * For routes where signing in is optional: null without a bearer token, but a token that is not
   * accepted is refused, so the client renews and repeats instead of acting as nobody.
   */
  optionalUser(request: FastifyRequest): UserRow | null {
    if (bearerToken(request) === null) return null;
    const user = this.userForRequest(request);
    if (user === null) throw sessionNotValid();
    return user;
  }

  /** preHandler: only signed-in, active accounts pass. */
  readonly requireUser = (
    request: FastifyRequest,
    _reply: FastifyReply,
    done: HookHandlerDoneFunction,
  ): void => {
    done(this.admissionProblem(request, false));
  };

  /** preHandler: the Admin role is checked against the account as stored, not the token. */
  readonly requireAdmin = (
    request: FastifyRequest,
    _reply: FastifyReply,
    done: HookHandlerDoneFunction,
  ): void => {
    done(this.admissionProblem(request, true));
  };

  private admissionProblem(request: FastifyRequest, needsAdmin: boolean): HttpError | undefined {
    request.currentUser = this.userForRequest(request);
    if (request.currentUser === null) {
      return sessionNotValid();
    }
    if (needsAdmin && request.currentUser.role !== 'Admin') {
      return forbidden('Only administrators can do this.');
    }
    return undefined;
  }
}

/** The signed-in user of a request that passed `requireUser`. */
export function signedInUser(request: FastifyRequest): UserRow {
  if (request.currentUser === null) throw unauthorized('Please sign in.');
  return request.currentUser;
}
