import { randomBytes } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { ConfigError } from '../config.js';

/** Shorter HMAC keys can be guessed; an empty one lets anybody sign. */
export const minimumKeyBytes = 32;
const generatedKeyBytes = 48;

export function readKeptSecret(file: string): Buffer | undefined {
  try {
    return Buffer.from(fs.readFileSync(file, 'utf8').trim(), 'base64');
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === 'ENOENT') return undefined;
    throw error;
  }
}

function syncFolder(folder: string): void {
  const descriptor = fs.openSync(folder, 'r');
  try {
    fs.fsyncSync(descriptor);
  } finally {
    fs.closeSync(descriptor);
  }
}

/**
 * Writes the whole secret to a private temporary file, flushes it, then links it into place: a
 * crash never leaves a short key behind, and when two starts race, the first key stays.
 */
function createKeptSecret(file: string): void {
  const temporary = `${file}.${process.pid}.${randomBytes(6).toString('hex')}.tmp`;
  const descriptor = fs.openSync(temporary, 'wx', 0o600);
  try {
    fs.writeSync(descriptor, randomBytes(generatedKeyBytes).toString('base64'));
    fs.fsyncSync(descriptor);
  } finally {
    fs.closeSync(descriptor);
  }
  try {
    fs.linkSync(temporary, file);
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code !== 'EEXIST') throw error;
  } finally {
    fs.unlinkSync(temporary);
  }
  syncFolder(path.dirname(file));
}

/** The secret kept (0600, base64) in `file`, generated on first use; refuses one too short. */
export function keptSecret(file: string): Buffer {
  let secret = readKeptSecret(file);
  if (secret === undefined) {
    createKeptSecret(file);
    secret = readKeptSecret(file) ?? Buffer.alloc(0);
  }
  if (secret.length < minimumKeyBytes) {
    throw new ConfigError(
      `the key in ${file} is shorter than ${minimumKeyBytes} bytes (an interrupted start can leave it empty); ` +
        'remove the file and start again to have a new one made (everybody then signs in again)',
    );
  }
  return secret;
}

/** A key given in a setting, refused when it is too short to keep tokens unforgeable. */
export function configuredKey(value: string, setting: string): Buffer {
  const key = Buffer.from(value, 'utf8');
  if (key.length < minimumKeyBytes) {
    throw new ConfigError(
      `${setting} must be at least ${minimumKeyBytes} bytes long; it has ${key.length}`,
    );
  }
  return key;
}
