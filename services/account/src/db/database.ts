import fs from 'node:fs';

export type SqlValue = string | number | null;

export type DialectName = 'sqlite' | 'postgres';

/** What differs between the two stores beyond placeholders, which each driver rewrites itself. */
export interface Dialect {
  readonly name: DialectName;
  /** Orders rows inserted in the same millisecond as they were inserted. */
  readonly insertionOrder: string;
  /** Matches text whatever its letter case. */
  readonly caseInsensitiveLike: string;
  /** Keeps the rows read for the rest of the transaction; SQLite writers are serial already. */
  readonly forUpdate: string;
}

/** Statements with `?` placeholders, the same text for both stores. */
export interface Queryable {
  readonly dialect: Dialect;
  get<T>(sql: string, params?: readonly SqlValue[]): Promise<T | undefined>;
  all<T>(sql: string, params?: readonly SqlValue[]): Promise<T[]>;
  /** Runs a statement and answers how many rows it changed. */
  run(sql: string, params?: readonly SqlValue[]): Promise<number>;
}

export interface Transaction extends Queryable {
  /** Serialises the transactions that take the same lock until they end. */
  lock(name: string): Promise<void>;
}

export interface Database extends Queryable {
  /** Runs `work` in one transaction: committed when it resolves, rolled back when it throws. */
  transaction<T>(work: (tx: Transaction) => Promise<T>): Promise<T>;
  close(): Promise<void>;
}

export const databaseFileName = 'kovalin-account.db';

/** The folder holds password hashes and private notes: only its owner may look inside. */
export function prepareDataDir(dataDir: string): void {
  fs.mkdirSync(dataDir, { recursive: true, mode: 0o700 });
  fs.chmodSync(dataDir, 0o700);
}

export const nowIso = (): string => new Date().toISOString();
