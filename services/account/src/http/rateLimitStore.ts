import type { FastifyRateLimitStore } from '@fastify/rate-limit';
import type { Database } from '../db/database.js';

interface Count {
  current: number;
  ttl: number;
}

/** What the plugin hands a child store: the route it limits, if any. */
interface ChildOptions {
  routeInfo?: { method?: string | string[]; url?: string };
}

const sweepEveryMs = 60_000;

/**
 * Counts one more hit in the key's window, starting a new window once the last one ended; one
 * statement, so concurrent hits from any process are all counted.
 */
async function hit(db: Database, key: string, windowMs: number): Promise<Count> {
  const now = Date.now();
  const row = await db.get<{ hits: number; window_ends: number }>(
    `INSERT INTO rate_limits (key, hits, window_ends) VALUES (?, 1, ?)
     ON CONFLICT (key) DO UPDATE SET
       hits = CASE WHEN rate_limits.window_ends <= ? THEN 1 ELSE rate_limits.hits + 1 END,
       window_ends = CASE WHEN rate_limits.window_ends <= ? THEN excluded.window_ends
                          ELSE rate_limits.window_ends END
     RETURNING hits, window_ends`,
    [key, now + windowMs, now, now],
  );
  if (row === undefined) throw new Error('the rate limit count was not returned');
  return { current: row.hits, ttl: row.window_ends - now };
}

/**
 * A store for the rate-limit plugin that keeps its counts in the service's database, so a limit
 * holds however many service processes share it. Ended windows are swept now and then.
 */
export function databaseRateLimits(db: Database) {
  const sweeper = setInterval(() => {
    db.run('DELETE FROM rate_limits WHERE window_ends <= ?', [Date.now()]).catch(() => undefined);
  }, sweepEveryMs);
  sweeper.unref();

  class DatabaseRateLimitStore implements FastifyRateLimitStore {
    constructor(
      _globalOptions: unknown,
      private readonly namespace = 'all',
    ) {}

    incr(
      key: string,
      callback: (error: Error | null, result?: Count) => void,
      timeWindow: number,
    ): void {
      hit(db, `${this.namespace}|${key}`, timeWindow).then(
        (count) => {
          callback(null, count);
        },
        (error: unknown) => {
          callback(error instanceof Error ? error : new Error(String(error)));
        },
      );
    }

    child(options: object): FastifyRateLimitStore {
      // A route's own limit counts apart; limiters made in code put their route in the key.
      const { routeInfo } = options as ChildOptions;
      const name =
        routeInfo?.url === undefined ? 'limiter' : `${String(routeInfo.method)} ${routeInfo.url}`;
      return new DatabaseRateLimitStore(undefined, name);
    }
  }

  return {
    Store: DatabaseRateLimitStore,
    stop: () => {
      clearInterval(sweeper);
    },
  };
}
