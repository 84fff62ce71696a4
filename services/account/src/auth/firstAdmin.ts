import type { AdminSeed, ServiceConfig } from '../config.js';
import { ConfigError, listensOnLoopbackOnly } from '../config.js';
import type { Database } from '../db/database.js';
import { UserStore } from '../users/users.js';
import { hashPassword, passwordProblem } from './passwords.js';
import type { Sessions } from './sessions.js';

/**
 * Creates the first administrator from the start-up settings, once, while there is none. An
 * existing account it names is promoted, and its sessions end: they were started as a member and
 * must not go on with administrator rights nobody signed in for. Under a lock, so service
 * processes starting together on one database make one administrator.
 */
export async function ensureFirstAdmin(
  db: Database,
  sessions: Sessions,
  seed: AdminSeed | undefined,
  notify: (line: string) => void,
): Promise<void> {
  if (seed === undefined || (await new UserStore(db).hasAdmin())) return;
  const problem = passwordProblem(seed.password);
  if (problem !== null)
    throw new ConfigError(`KOVALIN_ADMIN_PASSWORD is not acceptable: ${problem}`);
  const passwordHash = await hashPassword(seed.password);
  const promoted = await db.transaction(async (tx) => {
    await tx.lock('first-admin');
    const users = new UserStore(tx);
    if (await users.hasAdmin()) return null;
    const existing = await users.findByEmail(seed.email);
    if (existing === undefined) {
      await users.create({
        email: seed.email,
        displayName: 'Administrator',
        passwordHash,
        role: 'Admin',
      });
      return null;
    }
    await users.update(existing.id, { role: 'Admin', is_active: 1, password_hash: passwordHash });
    await sessions.revokeAll(existing.id, tx);
    return existing;
  });
  if (promoted !== null) {
    notify(
      `Kovalin account service: the existing account ${promoted.email} was promoted to administrator ` +
        'with the password from KOVALIN_ADMIN_PASSWORD; its sessions were ended.',
    );
  }
}

/**
 * On a fresh install nobody could reach the Administration screen: on a service only this machine
 * can reach, the first account registered while there is no administrator becomes one.
 */
export async function firstAccountBecomesAdmin(
  config: Pick<ServiceConfig, 'firstAccountAdmin' | 'host'>,
  users: UserStore,
): Promise<boolean> {
  return (
    config.firstAccountAdmin && listensOnLoopbackOnly(config.host) && !(await users.hasAdmin())
  );
}
