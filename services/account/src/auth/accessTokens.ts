import { createHmac, timingSafeEqual } from 'node:crypto';
import path from 'node:path';
import { configuredKey, keptSecret } from './keptSecrets.js';

export const accessTokenLifetimeSeconds = 15 * 60;
const issuer = 'kovalin-account';
const header = Buffer.from(JSON.stringify({ alg: 'HS256', typ: 'JWT' })).toString('base64url');

export interface AccessClaims {
  userId: string;
  sessionVersion: number;
}

/** The configured secret, or one generated on first start and kept (0600) in the data directory. */
export function loadJwtSecret(configured: string | undefined, dataDir: string): Buffer {
  return configured === undefined
    ? keptSecret(path.join(dataDir, 'jwt-secret'))
    : configuredKey(configured, 'KOVALIN_JWT_SECRET');
}

interface Payload {
  sub?: unknown;
  sv?: unknown;
  iss?: unknown;
  exp?: unknown;
}

/**
 * HS256 JSON Web Tokens signed with node:crypto. Signing and checking stay on the main thread:
 * the asynchronous WebCrypto path queues behind password hashing in the thread pool, which made
 * every request wait while people were signing in.
 */
export class AccessTokens {
  constructor(private readonly secret: Buffer) {}

  issue(claims: AccessClaims): string {
    const now = Math.floor(Date.now() / 1000);
    const payload = {
      sub: claims.userId,
      sv: claims.sessionVersion,
      iss: issuer,
      iat: now,
      exp: now + accessTokenLifetimeSeconds,
    };
    const body = `${header}.${Buffer.from(JSON.stringify(payload)).toString('base64url')}`;
    return `${body}.${this.sign(body)}`;
  }

  /** The claims of a valid token, or null for anything expired, forged or malformed. */
  verify(token: string): AccessClaims | null {
    const [head, payloadPart, signature, ...rest] = token.split('.');
    if (
      head !== header ||
      payloadPart === undefined ||
      signature === undefined ||
      rest.length > 0
    ) {
      return null;
    }
    const expected = Buffer.from(this.sign(`${head}.${payloadPart}`));
    const given = Buffer.from(signature);
    if (given.length !== expected.length || !timingSafeEqual(given, expected)) return null;
    const payload = parsePayload(payloadPart);
    if (
      payload === null ||
      payload.iss !== issuer ||
      typeof payload.sub !== 'string' ||
      typeof payload.sv !== 'number' ||
      typeof payload.exp !== 'number' ||
      payload.exp * 1000 <= Date.now()
    ) {
      return null;
    }
    return { userId: payload.sub, sessionVersion: payload.sv };
  }

  private sign(text: string): string {
    return createHmac('sha256', this.secret).update(text).digest('base64url');
  }
}

function parsePayload(part: string): Payload | null {
  try {
    const value = JSON.parse(Buffer.from(part, 'base64url').toString('utf8')) as unknown;
    return typeof value === 'object' && value !== null ? value : null;
  } catch {
    return null;
  }
}
