import type { AdminSeed } from '../config.js';
import { ConfigError } from '../config.js';
import { UserStore } from '../users/users.js';
import { hashPassword, passwordProblem } from './passwords.js';

/** Creates the first administrator from the start-up settings, once, while there is none. */
export async function ensureFirstAdmin(
  users: UserStore,
  seed: AdminSeed | undefined,
): Promise<void> {
  if (seed === undefined || users.hasAdmin()) return;
  const problem = passwordProblem(seed.password);
  if (problem !== null)
    throw new ConfigError(`KOVALIN_ADMIN_PASSWORD is not acceptable: ${problem}`);
  const passwordHash = await hashPassword(seed.password);
  const existing = users.findByEmail(seed.email);
  if (existing === undefined) {
    users.create({ email: seed.email, displayName: 'Administrator', passwordHash, role: 'Admin' });
  } else {
    users.update(existing.id, { role: 'Admin', is_active: 1, password_hash: passwordHash });
  }
}
