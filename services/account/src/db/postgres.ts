import { createHash } from 'node:crypto';
import pg from 'pg';
import type { Database, Dialect, SqlValue, Transaction } from './database.js';
import { migrationsTable, pendingMigrations } from './migrations.js';

const dialect: Dialect = {
  name: 'postgres',
  insertionOrder: 'seq',
  caseInsensitiveLike: 'ILIKE',
  forUpdate: ' FOR UPDATE',
};

/** Any number that names the migration lock; every service process uses the same. */
const migrationLockKey = 0x6b6f76;

// Counts come back as bigint; every count the service takes fits a JavaScript number.
const bigintOid = 20;
const types = new pg.TypeOverrides();
types.setTypeParser(bigintOid, Number);

/** `?` placeholders, outside quoted text, become PostgreSQL's numbered ones. */
export function numberPlaceholders(sql: string): string {
  let number = 0;
  let quoted = false;
  let text = '';
  for (const character of sql) {
    if (character === "'") quoted = !quoted;
    if (character === '?' && !quoted) {
      number += 1;
      text += `$${number}`;
    } else {
      text += character;
    }
  }
  return text;
}

interface Prepared {
  name: string;
  text: string;
}

/** Each statement text is rewritten and named once; every connection then prepares it once. */
const preparedByText = new Map<string, Prepared>();

function prepared(sql: string): Prepared {
  let statement = preparedByText.get(sql);
  if (statement === undefined) {
    const name = `k${createHash('sha1').update(sql).digest('hex').slice(0, 20)}`;
    statement = { name, text: numberPlaceholders(sql) };
    preparedByText.set(sql, statement);
  }
  return statement;
}

type Client = pg.Pool | pg.PoolClient;

class PostgresStatements implements Transaction {
  readonly dialect = dialect;

  constructor(private readonly client: Client) {}

  async get<T>(sql: string, params?: readonly SqlValue[]): Promise<T | undefined> {
    return (await this.query<T>(sql, params)).rows[0];
  }

  async all<T>(sql: string, params?: readonly SqlValue[]): Promise<T[]> {
    return (await this.query<T>(sql, params)).rows;
  }

  async run(sql: string, params?: readonly SqlValue[]): Promise<number> {
    return (await this.query(sql, params)).rowCount ?? 0;
  }

  async lock(name: string): Promise<void> {
    await this.query('SELECT pg_advisory_xact_lock(hashtext(?))', [name]);
  }

  private query<T>(sql: string, params: readonly SqlValue[] = []) {
    return this.client.query<T & pg.QueryResultRow>({ ...prepared(sql), values: [...params] });
  }
}

/** A pool of connections to one PostgreSQL database, shared by every request of the process. */
export class PostgresDatabase implements Database {
  readonly dialect = dialect;
  private readonly statements: PostgresStatements;

  private constructor(private readonly pool: pg.Pool) {
    this.statements = new PostgresStatements(pool);
  }

  /** Connects, then brings the schema up to date under a lock all processes share. */
  static async open(
    connectionString: string,
    onIdleError: (error: Error) => void,
  ): Promise<PostgresDatabase> {
    const pool = new pg.Pool({ connectionString, types });
    // A connection that breaks while idle is dropped from the pool; the next query opens another.
    pool.on('error', onIdleError);
    try {
      await migrate(pool);
    } catch (error) {
      await pool.end();
      throw error;
    }
    return new PostgresDatabase(pool);
  }

  get<T>(sql: string, params?: readonly SqlValue[]): Promise<T | undefined> {
    return this.statements.get<T>(sql, params);
  }

  all<T>(sql: string, params?: readonly SqlValue[]): Promise<T[]> {
    return this.statements.all<T>(sql, params);
  }

  run(sql: string, params?: readonly SqlValue[]): Promise<number> {
    return this.statements.run(sql, params);
  }

  async transaction<T>(work: (tx: Transaction) => Promise<T>): Promise<T> {
    const client = await this.pool.connect();
    try {
      await client.query('BEGIN');
      const result = await work(new PostgresStatements(client));
      await client.query('COMMIT');
      return result;
    } catch (error) {
      await client.query('ROLLBACK').catch(() => undefined);
      throw error;
    } finally {
      client.release();
    }
  }

  close(): Promise<void> {
    return this.pool.end();
  }
}

async function migrate(pool: pg.Pool): Promise<void> {
  const client = await pool.connect();
  try {
    await client.query('SELECT pg_advisory_lock($1)', [migrationLockKey]);
    try {
      await applyPending(client);
    } finally {
      await client.query('SELECT pg_advisory_unlock($1)', [migrationLockKey]);
    }
  } finally {
    client.release();
  }
}

async function applyPending(client: pg.PoolClient): Promise<void> {
  await client.query('BEGIN');
  try {
    await client.query(migrationsTable);
    const applied = await client.query<{ version: number }>(
      'SELECT version FROM schema_migrations',
    );
    for (const migration of pendingMigrations(applied.rows.map((row) => row.version))) {
      await client.query(migration.sql('postgres'));
      await client.query(
        'INSERT INTO schema_migrations (version, description, applied_at) VALUES ($1, $2, $3)',
        [migration.version, migration.description, new Date().toISOString()],
      );
    }
    await client.query('COMMIT');
  } catch (error) {
    await client.query('ROLLBACK');
    throw error;
  }
}
