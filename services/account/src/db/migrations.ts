import type { DialectName } from './database.js';

export interface Migration {
  version: number;
  description: string;
  sql: (dialect: DialectName) => string;
}

/**
 * PostgreSQL has no rowid: the tables listed newest first within one millisecond number their
 * rows instead.
 */
const insertionNumber = (dialect: DialectName): string =>
  dialect === 'postgres' ? ',\n  seq BIGINT GENERATED ALWAYS AS IDENTITY' : '';

/** The tables as the service first made them; on an older SQLite file every statement is a no-op. */
const initialSchema = (dialect: DialectName): string => `
CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  role TEXT NOT NULL CHECK (role IN ('Member', 'Presenter', 'Pastor', 'Admin')),
  church_id TEXT,
  is_email_verified INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1,
  session_version INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL,
  last_login_at TEXT
);
CREATE INDEX IF NOT EXISTS users_created ON users (created_at);

CREATE TABLE IF NOT EXISTS refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  family_id TEXT NOT NULL,
  session_version INTEGER NOT NULL,
  expires_at TEXT NOT NULL,
  used_at TEXT,
  revoked_at TEXT
);
CREATE INDEX IF NOT EXISTS refresh_tokens_family ON refresh_tokens (family_id);
CREATE INDEX IF NOT EXISTS refresh_tokens_user ON refresh_tokens (user_id);

CREATE TABLE IF NOT EXISTS notes (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  verse_ref TEXT NOT NULL,
  content TEXT NOT NULL,
  tags TEXT NOT NULL,
  is_shared INTEGER NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL${insertionNumber(dialect)}
);
CREATE INDEX IF NOT EXISTS notes_user ON notes (user_id, created_at);

CREATE TABLE IF NOT EXISTS plans (
  id TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  description TEXT,
  status TEXT NOT NULL CHECK (status IN ('Draft', 'Active', 'Archived', 'Completed')),
  is_public INTEGER NOT NULL,
  created_by TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  created_at TEXT NOT NULL${insertionNumber(dialect)}
);
CREATE INDEX IF NOT EXISTS plans_owner ON plans (created_by);

CREATE TABLE IF NOT EXISTS plan_days (
  plan_id TEXT NOT NULL REFERENCES plans (id) ON DELETE CASCADE,
  day_number INTEGER NOT NULL,
  title TEXT NOT NULL,
  verse_refs TEXT NOT NULL,
  PRIMARY KEY (plan_id, day_number)
);

CREATE TABLE IF NOT EXISTS plan_participants (
  plan_id TEXT NOT NULL REFERENCES plans (id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  current_day INTEGER NOT NULL DEFAULT 0,
  joined_at TEXT NOT NULL${insertionNumber(dialect)},
  PRIMARY KEY (plan_id, user_id)
);
CREATE INDEX IF NOT EXISTS plan_participants_user ON plan_participants (user_id);

CREATE TABLE IF NOT EXISTS community_posts (
  id TEXT PRIMARY KEY,
  author_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  visibility TEXT NOT NULL,
  title TEXT NOT NULL,
  body TEXT NOT NULL,
  verse_ref TEXT,
  tags TEXT NOT NULL,
  deck TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL${insertionNumber(dialect)}
);
CREATE INDEX IF NOT EXISTS community_posts_feed ON community_posts (visibility, created_at);
CREATE INDEX IF NOT EXISTS community_posts_author ON community_posts (author_id, created_at);

CREATE TABLE IF NOT EXISTS community_reports (
  post_id TEXT NOT NULL REFERENCES community_posts (id) ON DELETE CASCADE,
  reporter_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  reason TEXT,
  created_at TEXT NOT NULL,
  PRIMARY KEY (post_id, reporter_id)
);
`;

/** Columns added to existing tables start empty: existing plans stay undated, with no look. */
const churchesAndPlanSchedules = (): string => `
CREATE TABLE churches (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  created_at TEXT NOT NULL
);
ALTER TABLE users ADD COLUMN is_church_admin INTEGER NOT NULL DEFAULT 0;
CREATE INDEX users_church ON users (church_id);

CREATE TABLE church_invitations (
  token_hash TEXT PRIMARY KEY,
  church_id TEXT NOT NULL REFERENCES churches (id) ON DELETE CASCADE,
  created_by TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  used_by TEXT REFERENCES users (id) ON DELETE SET NULL,
  used_at TEXT
);

ALTER TABLE plans ADD COLUMN start_date TEXT;
ALTER TABLE plans ADD COLUMN icon TEXT;
ALTER TABLE plans ADD COLUMN color TEXT;
ALTER TABLE plans ADD COLUMN church_id TEXT;
CREATE INDEX plans_church ON plans (church_id, status, is_public);

ALTER TABLE plan_participants ADD COLUMN last_read_at TEXT;
-- An owner's member list comes in the order people joined, without sorting thousands of rows.
CREATE INDEX plan_participants_joined ON plan_participants (plan_id, joined_at);

CREATE TABLE plan_progress_events (
  plan_id TEXT NOT NULL REFERENCES plans (id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  action TEXT NOT NULL CHECK (action IN ('done', 'undo')),
  day_number INTEGER NOT NULL,
  recorded_at TEXT NOT NULL
);
CREATE INDEX plan_progress_events_member ON plan_progress_events (plan_id, user_id);
`;

export const migrations: readonly Migration[] = [
  { version: 1, description: 'accounts, notes, plans and community posts', sql: initialSchema },
  {
    version: 2,
    description: 'rate limits every service process counts against',
    sql: () => `
CREATE TABLE rate_limits (
  key TEXT PRIMARY KEY,
  hits INTEGER NOT NULL,
  window_ends BIGINT NOT NULL
);
CREATE INDEX rate_limits_window ON rate_limits (window_ends);
`,
  },
  {
    version: 3,
    description: 'hub messages too large for a notification',
    // Only PostgreSQL carries hub messages between processes.
    sql: (dialect) =>
      dialect === 'postgres'
        ? `CREATE TABLE hub_messages (
  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  body TEXT NOT NULL,
  created_at BIGINT NOT NULL
);`
        : '',
  },
  {
    version: 4,
    description: 'churches, dated and editable plans, progress history',
    sql: churchesAndPlanSchedules,
  },
];

/** The tables that hold what people entered, parents before children. */
export const dataTables = [
  'users',
  'refresh_tokens',
  'notes',
  'plans',
  'plan_days',
  'plan_participants',
  'plan_progress_events',
  'community_posts',
  'community_reports',
  'churches',
  'church_invitations',
] as const;

export const migrationsTable = `CREATE TABLE IF NOT EXISTS schema_migrations (
  version INTEGER PRIMARY KEY,
  description TEXT NOT NULL,
  applied_at TEXT NOT NULL
)`;

/** The migrations not yet applied, oldest first. */
export const pendingMigrations = (applied: readonly number[]): Migration[] =>
  migrations.filter((migration) => !applied.includes(migration.version));
