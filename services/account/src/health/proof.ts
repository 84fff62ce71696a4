import { createHmac, randomBytes, timingSafeEqual } from 'node:crypto';
import path from 'node:path';
import { keptSecret } from '../auth/keptSecrets.js';

/**
 * A launcher must not take whatever answers on the service's port for the service: another user
 * of the machine could listen there and collect passwords. The service keeps a per-user key in its
 * private data folder and proves it holds it by answering the HMAC of a fresh challenge. The HMAC
 * also covers the address and port the connection reached, so a stranger who relays the challenge
 * to the real service on another port gets a proof for that port, not for its own.
 */
export const identityKeyFile = 'identity-key';

export const identityKey = (dataDir: string): Buffer =>
  keptSecret(path.join(dataDir, identityKeyFile));

export const newChallenge = (): string => randomBytes(32).toString('hex');

export const challengePattern = /^[0-9a-f]{32,128}$/;

/** "127.0.0.1" and "::ffff:127.0.0.1" name the same endpoint of one connection. */
const plainAddress = (address: string): string => address.replace(/^::ffff:/i, '');

export function identityProof(
  key: Buffer,
  challenge: string,
  endpoint: { address: string; port: number },
): string {
  return createHmac('sha256', key)
    .update(`${plainAddress(endpoint.address)}|${endpoint.port}|${challenge}`)
    .digest('hex');
}

export function proofMatches(expected: string, given: unknown): boolean {
  if (typeof given !== 'string') return false;
  const a = Buffer.from(expected);
  const b = Buffer.from(given);
  return a.length === b.length && timingSafeEqual(a, b);
}
