import fs from 'node:fs';
import { isIP } from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { databaseFileName } from './db/database.js';

export interface AdminSeed {
  email: string;
  password: string;
}

/** How many password checks one address may ask of each password route in a window. */
export interface PasswordRouteLimit {
  max: number;
  windowMs: number;
}

export interface ServiceConfig {
  host: string;
  port: number;
  dataDir: string;
  /** A PostgreSQL database shared by every service process; none: the SQLite file in dataDir. */
  databaseUrl: string | undefined;
  /** The reverse proxy whose X-Forwarded-For names the client; none: the peer is the client. */
  trustedProxy: string | undefined;
  jwtSecret: string | undefined;
  adminSeed: AdminSeed | undefined;
  /** Whether the first account registered while there is no administrator becomes one. */
  firstAccountAdmin: boolean;
  passwordRouteLimit: PasswordRouteLimit;
  bibleDbPath: string | undefined;
  /** A folder served as the song-pack repository; none: no song-pack routes. */
  songPackDir: string | undefined;
  /** "owner/name" the song-pack repository answers to. */
  songPackRepository: string;
}

const serviceRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const appIdentifier = 'app.kovalin.desktop';
const dataDirName = 'account-service';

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

function parseDatabaseUrl(raw: string | undefined): string | undefined {
  if (raw === undefined || /^postgres(ql)?:\/\//.test(raw)) return raw;
  throw new ConfigError(
    'KOVALIN_DATABASE_URL must be a PostgreSQL address such as postgres://user@host/database',
  );
}

function parseSwitch(raw: string | undefined, name: string): boolean {
  if (raw === undefined || raw === '1') return true;
  if (raw === '0') return false;
  throw new ConfigError(`${name} must be 0 or 1, not "${raw}"`);
}

function parsePasswordRouteLimit(raw: string | undefined): PasswordRouteLimit {
  const windowMs = 60_000;
  if (raw === undefined) return { max: 30, windowMs };
  const max = Number(raw);
  if (!Number.isInteger(max) || max < 1) {
    throw new ConfigError(
      `KOVALIN_PASSWORD_ATTEMPTS_PER_MINUTE must be a whole number of 1 or more, not "${raw}"`,
    );
  }
  return { max, windowMs };
}

/**
 * The same folder as the desktop launcher's, beside the app's own data, so the service finds the
 * same accounts however it was started.
 */
function defaultDataDir(env: NodeJS.ProcessEnv): string {
  const xdgDataHome = optional(env, 'XDG_DATA_HOME');
  const dataHome =
    xdgDataHome !== undefined && path.isAbsolute(xdgDataHome)
      ? xdgDataHome
      : path.join(optional(env, 'HOME') ?? os.homedir(), '.local', 'share');
  return path.join(dataHome, appIdentifier, dataDirName);
}

export function loadConfig(env: NodeJS.ProcessEnv = process.env): ServiceConfig {
  const dataDir = optional(env, 'KOVALIN_ACCOUNT_DATA_DIR') ?? defaultDataDir(env);
  const bibleDb = optional(env, 'KOVALIN_BIBLE_DB');
  const songPackDir = optional(env, 'KOVALIN_SONGPACK_DIR');
  return {
    host: optional(env, 'KOVALIN_ACCOUNT_HOST') ?? '127.0.0.1',
    port: parsePort(optional(env, 'KOVALIN_ACCOUNT_PORT')),
    dataDir: path.resolve(dataDir),
    databaseUrl: parseDatabaseUrl(optional(env, 'KOVALIN_DATABASE_URL')),
    trustedProxy: optional(env, 'KOVALIN_TRUSTED_PROXY'),
    jwtSecret: optional(env, 'KOVALIN_JWT_SECRET'),
    adminSeed: parseAdminSeed(env),
    firstAccountAdmin: parseSwitch(
      optional(env, 'KOVALIN_FIRST_ACCOUNT_ADMIN'),
      'KOVALIN_FIRST_ACCOUNT_ADMIN',
    ),
    passwordRouteLimit: parsePasswordRouteLimit(
      optional(env, 'KOVALIN_PASSWORD_ATTEMPTS_PER_MINUTE'),
    ),
    bibleDbPath: bibleDb === undefined ? undefined : path.resolve(bibleDb),
    songPackDir: songPackDir === undefined ? undefined : path.resolve(songPackDir),
    songPackRepository: optional(env, 'KOVALIN_SONGPACK_REPOSITORY') ?? 'kovalin/song-packs',
  };
}

/** Only a service no other machine can reach may hand the administrator role to whoever comes first. */
export function listensOnLoopbackOnly(host: string): boolean {
  if (host === 'localhost' || host === '::1') return true;
  const address = host.replace(/^::ffff:/i, '');
  return isIP(address) === 4 && address.startsWith('127.');
}

/**
 * Development runs kept their data inside the checkout before the service and the launcher shared
 * one folder: point at those accounts instead of silently starting empty.
 */
export function earlierDataNotice(
  env: NodeJS.ProcessEnv,
  config: ServiceConfig,
  earlier = path.join(serviceRoot, '.data'),
): string | null {
  if (optional(env, 'KOVALIN_ACCOUNT_DATA_DIR') !== undefined) return null;
  if (fs.existsSync(path.join(config.dataDir, databaseFileName))) return null;
  if (!fs.existsSync(path.join(earlier, databaseFileName))) return null;
  return (
    `Kovalin account service: accounts from earlier runs are in ${earlier}; the service now keeps ` +
    `its data in ${config.dataDir}. To keep using them, start it with KOVALIN_ACCOUNT_DATA_DIR=${earlier}.`
  );
}
