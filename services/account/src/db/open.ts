import type { Database } from './database.js';
import { PostgresDatabase } from './postgres.js';
import { SqliteDatabase } from './sqlite.js';

/** PostgreSQL when a database address is set, otherwise the SQLite file in the data folder. */
export function openDatabase(
  settings: { dataDir: string; databaseUrl: string | undefined },
  onConnectionError: (error: Error) => void,
): Promise<Database> {
  return settings.databaseUrl === undefined
    ? Promise.resolve(SqliteDatabase.inDataDir(settings.dataDir))
    : PostgresDatabase.open(settings.databaseUrl, onConnectionError);
}
