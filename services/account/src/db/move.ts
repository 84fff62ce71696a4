import BetterSqlite3 from 'better-sqlite3';
import type { SqlValue, Transaction } from './database.js';
import { dataTables } from './migrations.js';
import { PostgresDatabase } from './postgres.js';

export interface TableCount {
  table: string;
  rows: number;
}

/** Rows per INSERT: large enough to be quick, far below PostgreSQL's limit of parameters. */
const rowsPerInsert = 200;

function openSource(file: string): BetterSqlite3.Database {
  try {
    return new BetterSqlite3(file, { readonly: true, fileMustExist: true });
  } catch (error) {
    throw new Error(`cannot open ${file}: ${(error as Error).message}`, { cause: error });
  }
}

function sourceCounts(source: BetterSqlite3.Database): TableCount[] {
  return dataTables.map((table) => {
    try {
      const row = source.prepare<[], { n: number }>(`SELECT COUNT(*) AS n FROM ${table}`).get();
      return { table, rows: row?.n ?? 0 };
    } catch (error) {
      throw new Error(
        `${source.name} is not a Kovalin account database (${table}: ${(error as Error).message})`,
        { cause: error },
      );
    }
  });
}

async function targetCounts(target: Transaction | PostgresDatabase): Promise<TableCount[]> {
  return Promise.all(
    dataTables.map(async (table) => {
      const row = await target.get<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table}`);
      return { table, rows: row?.n ?? 0 };
    }),
  );
}

/** Copies one table in the order its rows were made, so newest-first lists stay as they were. */
async function copyTable(
  source: BetterSqlite3.Database,
  target: Transaction,
  table: string,
): Promise<void> {
  const columns = source
    .prepare<[], { name: string }>(`SELECT name FROM pragma_table_info('${table}')`)
    .all()
    .map((column) => column.name);
  const rows = source
    .prepare<[], SqlValue[]>(`SELECT ${columns.join(', ')} FROM ${table} ORDER BY rowid`)
    .raw()
    .all();
  const tuple = `(${columns.map(() => '?').join(', ')})`;
  for (let start = 0; start < rows.length; start += rowsPerInsert) {
    const batch = rows.slice(start, start + rowsPerInsert);
    await target.run(
      `INSERT INTO ${table} (${columns.join(', ')}) VALUES ${batch.map(() => tuple).join(', ')}`,
      batch.flat(),
    );
  }
}

/**
 * Moves the service's SQLite database into an empty PostgreSQL database: the schema is made
 * there, every table is copied in one transaction, and the rows counted on both sides must match
 * before it commits. A target that holds any account data is refused, never merged into.
 */
export async function moveToPostgres(
  sqliteFile: string,
  postgresUrl: string,
): Promise<TableCount[]> {
  const source = openSource(sqliteFile);
  try {
    const expected = sourceCounts(source);
    const target = await PostgresDatabase.open(postgresUrl, () => undefined);
    try {
      const occupied = (await targetCounts(target)).filter((count) => count.rows > 0);
      if (occupied.length > 0) {
        throw new Error(
          `the PostgreSQL database is not empty (${occupied
            .map((count) => `${count.table}: ${count.rows} rows`)
            .join(', ')}); move into an empty database`,
        );
      }
      return await target.transaction(async (tx) => {
        for (const table of dataTables) await copyTable(source, tx, table);
        const moved = await targetCounts(tx);
        const differing = moved.filter((count, index) => count.rows !== expected[index]?.rows);
        if (differing.length > 0) {
          throw new Error(
            `the counts differ after copying (${differing.map((count) => count.table).join(', ')}); nothing was moved`,
          );
        }
        return moved;
      });
    } finally {
      await target.close();
    }
  } finally {
    source.close();
  }
}
