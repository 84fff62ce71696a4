import path from 'node:path';
import { fileURLToPath } from 'node:url';

export interface AdminSeed {
  email: string;
  password: string;
}

export interface ServiceConfig {
  host: string;
  port: number;
  dataDir: string;
  jwtSecret: string | undefined;
  adminSeed: AdminSeed | undefined;
  bibleDbPath: string | undefined;
  /** A folder served as the song-pack repository; none: no song-pack routes. */
  songPackDir: string | undefined;
  /** "owner/name" the song-pack repository answers to. */
  songPackRepository: string;
}

const serviceRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

export class ConfigError extends Error {}

function optional(env: NodeJS.ProcessEnv, name: string): string | undefined {
  const value = env[name]?.trim();
  return value === undefined || value === '' ? undefined : value;
}

function parsePort(raw: string | undefined): number {
  if (raw === undefined) return 5757;
  const port = Number(raw);
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    throw new ConfigError(
      `KOVALIN_ACCOUNT_PORT must be a port number from 0 to 65535, not "${raw}"`,
    );
  }
  return port;
}

function parseAdminSeed(env: NodeJS.ProcessEnv): AdminSeed | undefined {
  const email = optional(env, 'KOVALIN_ADMIN_EMAIL');
  // The password is taken verbatim: surrounding spaces may be intended.
  const password = env.KOVALIN_ADMIN_PASSWORD ?? '';
  if (email === undefined && password === '') return undefined;
  if (email === undefined || password === '') {
    throw new ConfigError('KOVALIN_ADMIN_EMAIL and KOVALIN_ADMIN_PASSWORD must be set together');
  }
  return { email, password };
}

export function loadConfig(env: NodeJS.ProcessEnv = process.env): ServiceConfig {
  const dataDir = optional(env, 'KOVALIN_ACCOUNT_DATA_DIR') ?? path.join(serviceRoot, '.data');
  const bibleDb = optional(env, 'KOVALIN_BIBLE_DB');
  const songPackDir = optional(env, 'KOVALIN_SONGPACK_DIR');
  return {
    host: optional(env, 'KOVALIN_ACCOUNT_HOST') ?? '127.0.0.1',
    port: parsePort(optional(env, 'KOVALIN_ACCOUNT_PORT')),
    dataDir: path.resolve(dataDir),
    jwtSecret: optional(env, 'KOVALIN_JWT_SECRET'),
    adminSeed: parseAdminSeed(env),
    bibleDbPath: bibleDb === undefined ? undefined : path.resolve(bibleDb),
    songPackDir: songPackDir === undefined ? undefined : path.resolve(songPackDir),
    songPackRepository: optional(env, 'KOVALIN_SONGPACK_REPOSITORY') ?? 'kovalin/song-packs',
  };
}
