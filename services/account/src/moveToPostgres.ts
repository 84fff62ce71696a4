/**
 * Moves an account service's SQLite database into an empty PostgreSQL database and checks the
 * rows per table afterwards. Exits 0 when everything was moved, 1 when it refused or failed
 * (nothing is moved then), 2 on wrong usage.
 *
 *   node dist/src/moveToPostgres.js SQLITE_FILE POSTGRES_URL
 */
import { moveToPostgres } from './db/move.js';

const [sqliteFile, postgresUrl] = process.argv.slice(2);
if (sqliteFile === undefined || postgresUrl === undefined) {
  console.error('usage: moveToPostgres.js SQLITE_FILE POSTGRES_URL (stop the service first)');
  process.exit(2);
}
moveToPostgres(sqliteFile, postgresUrl).then(
  (counts) => {
    for (const count of counts) console.log(`${count.table}: ${count.rows} rows, counts match`);
    const total = counts.reduce((sum, count) => sum + count.rows, 0);
    console.log(`Moved ${total} rows in ${counts.length} tables.`);
  },
  (error: unknown) => {
    console.error(`Kovalin could not move the database: ${(error as Error).message}`);
    process.exit(1);
  },
);
