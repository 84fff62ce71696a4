import BetterSqlite3 from 'better-sqlite3';
import path from 'node:path';
import {
  databaseFileName,
  type Database,
  type Dialect,
  type SqlValue,
  type Transaction,
} from './database.js';
import { migrationsTable, pendingMigrations } from './migrations.js';

const dialect: Dialect = {
  name: 'sqlite',
  insertionOrder: 'rowid',
  caseInsensitiveLike: 'LIKE',
  forUpdate: '',
};

type Statement = BetterSqlite3.Statement<SqlValue[]>;

/** Statements on one connection, each prepared once and kept by its text. */
class SqliteStatements implements Transaction {
  readonly dialect = dialect;
  private readonly prepared = new Map<string, Statement>();

  constructor(private readonly connection: BetterSqlite3.Database) {}

  get<T>(sql: string, params: readonly SqlValue[] = []): Promise<T | undefined> {
    return Promise.resolve(this.statement(sql).get(...params) as T | undefined);
  }

  all<T>(sql: string, params: readonly SqlValue[] = []): Promise<T[]> {
    return Promise.resolve(this.statement(sql).all(...params) as T[]);
  }

  run(sql: string, params: readonly SqlValue[] = []): Promise<number> {
    return Promise.resolve(this.statement(sql).run(...params).changes);
  }

  /** A SQLite transaction already holds the only write lock of the file. */
  lock(): Promise<void> {
    return Promise.resolve();
  }

  private statement(sql: string): Statement {
    let statement = this.prepared.get(sql);
    if (statement === undefined) {
      statement = this.connection.prepare<SqlValue[]>(sql);
      this.prepared.set(sql, statement);
    }
    return statement;
  }
}

/**
 * The service's own file. better-sqlite3 answers at once, but a transaction's work awaits between
 * statements: while one is open, every other statement waits for it to end instead of joining it.
 */
export class SqliteDatabase implements Database {
  readonly dialect = dialect;
  private readonly statements: SqliteStatements;
  private openTransaction: Promise<unknown> | null = null;

  private constructor(private readonly connection: BetterSqlite3.Database) {
    this.statements = new SqliteStatements(connection);
  }

  static open(file: string): SqliteDatabase {
    const connection = new BetterSqlite3(file);
    connection.pragma('journal_mode = WAL');
    connection.pragma('synchronous = NORMAL');
    connection.pragma('foreign_keys = ON');
    connection.pragma('busy_timeout = 5000');
    migrate(connection);
    return new SqliteDatabase(connection);
  }

  static inDataDir(dataDir: string): SqliteDatabase {
    return SqliteDatabase.open(path.join(dataDir, databaseFileName));
  }

  get<T>(sql: string, params?: readonly SqlValue[]): Promise<T | undefined> {
    return this.outsideTransactions(() => this.statements.get<T>(sql, params));
  }

  all<T>(sql: string, params?: readonly SqlValue[]): Promise<T[]> {
    return this.outsideTransactions(() => this.statements.all<T>(sql, params));
  }

  run(sql: string, params?: readonly SqlValue[]): Promise<number> {
    return this.outsideTransactions(() => this.statements.run(sql, params));
  }

  transaction<T>(work: (tx: Transaction) => Promise<T>): Promise<T> {
    return this.outsideTransactions(async () => {
      const running = this.runTransaction(work);
      this.openTransaction = running;
      try {
        return await running;
      } finally {
        this.openTransaction = null;
      }
    });
  }

  close(): Promise<void> {
    this.connection.close();
    return Promise.resolve();
  }

  private async runTransaction<T>(work: (tx: Transaction) => Promise<T>): Promise<T> {
    this.connection.exec('BEGIN IMMEDIATE');
    try {
      const result = await work(this.statements);
      this.connection.exec('COMMIT');
      return result;
    } catch (error) {
      if (this.connection.inTransaction) this.connection.exec('ROLLBACK');
      throw error;
    }
  }

  /** Runs `action` once no transaction is open, with no await between the check and the start. */
  private async outsideTransactions<T>(action: () => Promise<T>): Promise<T> {
    while (this.openTransaction !== null) {
      await this.openTransaction.catch(() => undefined);
    }
    return action();
  }
}

/** Under the file's write lock, so two processes starting on one file migrate it once. */
function migrate(connection: BetterSqlite3.Database): void {
  connection.exec('BEGIN IMMEDIATE');
  try {
    connection.exec(migrationsTable);
    const applied = connection
      .prepare<[], { version: number }>('SELECT version FROM schema_migrations')
      .all()
      .map((row) => row.version);
    const record = connection.prepare<[number, string, string]>(
      'INSERT INTO schema_migrations (version, description, applied_at) VALUES (?, ?, ?)',
    );
    for (const migration of pendingMigrations(applied)) {
      connection.exec(migration.sql('sqlite'));
      record.run(migration.version, migration.description, new Date().toISOString());
    }
    connection.exec('COMMIT');
  } catch (error) {
    if (connection.inTransaction) connection.exec('ROLLBACK');
    throw error;
  }
}
