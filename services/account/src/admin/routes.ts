import type { FastifyInstance, FastifyRequest } from 'fastify';
import { z } from 'zod';
import type { Db } from '../db/database.js';
import { conflict, notFound } from '../http/errors.js';
import { idParams, parseInput } from '../http/validation.js';
import { generateTemporaryPassword, hashPassword } from '../auth/passwords.js';
import { signedInUser, type Sessions } from '../auth/sessions.js';
import { roles, toAdminUserRecord, type UserRow, type UserStore } from '../users/users.js';

const userQuery = z.object({
  page: z.coerce.number().int().min(1, 'page must be 1 or more.').default(1),
  pageSize: z.coerce
    .number()
    .int()
    .min(1, 'pageSize must be from 1 to 100.')
    .max(100, 'pageSize must be from 1 to 100.')
    .default(20),
  search: z.string().trim().max(200).optional(),
  role: z.enum(roles, { message: `role must be one of ${roles.join(', ')}.` }).optional(),
});

const userChanges = z
  .object({
    role: z.enum(roles, { message: `role must be one of ${roles.join(', ')}.` }).optional(),
    isActive: z.boolean({ invalid_type_error: 'isActive must be true or false.' }).optional(),
  })
  .refine((changes) => changes.role !== undefined || changes.isActive !== undefined, {
    message: 'Send role or isActive.',
  });

const escapeLike = (text: string): string => text.replace(/[\\%_]/g, (c) => `\\${c}`);

function countOf(db: Db, sql: string): number {
  return db.prepare<[], { n: number }>(sql).get()?.n ?? 0;
}

function platformStats(db: Db) {
  return {
    totalUsers: countOf(db, 'SELECT COUNT(*) AS n FROM users'),
    activeUsers: countOf(db, 'SELECT COUNT(*) AS n FROM users WHERE is_active = 1'),
    adminUsers: countOf(db, "SELECT COUNT(*) AS n FROM users WHERE role = 'Admin'"),
    totalChurches: countOf(
      db,
      'SELECT COUNT(DISTINCT church_id) AS n FROM users WHERE church_id IS NOT NULL',
    ),
    totalNotes: countOf(db, 'SELECT COUNT(*) AS n FROM notes'),
    totalPlans: countOf(db, 'SELECT COUNT(*) AS n FROM plans'),
    totalCommunityPosts: countOf(db, 'SELECT COUNT(*) AS n FROM community_posts'),
  };
}

function userPage(db: Db, query: z.infer<typeof userQuery>) {
  const conditions: string[] = [];
  const values: Record<string, string | number> = {};
  if (query.search !== undefined && query.search !== '') {
    conditions.push("(email LIKE @search ESCAPE '\\' OR display_name LIKE @search ESCAPE '\\')");
    values.search = `%${escapeLike(query.search)}%`;
  }
  if (query.role !== undefined) {
    conditions.push('role = @role');
    values.role = query.role;
  }
  const where = conditions.length > 0 ? `WHERE ${conditions.join(' AND ')}` : '';
  const total =
    db
      .prepare<[typeof values], { n: number }>(`SELECT COUNT(*) AS n FROM users ${where}`)
      .get(values)?.n ?? 0;
  const rows = db
    .prepare<[typeof values], UserRow>(
      `SELECT * FROM users ${where} ORDER BY created_at DESC, id LIMIT @limit OFFSET @offset`,
    )
    .all({ ...values, limit: query.pageSize, offset: (query.page - 1) * query.pageSize });
  return { users: rows.map(toAdminUserRecord), total, page: query.page, pageSize: query.pageSize };
}

/**
 * What deleting an account takes with it beyond its own data: the plans it created go, and with
 * them every other member's progress in those plans.
 */
function deletionImpact(db: Db, userId: string) {
  const row = db
    .prepare<[{ id: string }], { ownedPlans: number; otherMembers: number }>(
      `SELECT
         (SELECT COUNT(*) FROM plans WHERE created_by = @id) AS ownedPlans,
         (SELECT COUNT(DISTINCT participant.user_id)
            FROM plan_participants AS participant
            JOIN plans ON plans.id = participant.plan_id
           WHERE plans.created_by = @id AND participant.user_id <> @id) AS otherMembers`,
    )
    .get({ id: userId });
  return { ownedPlans: row?.ownedPlans ?? 0, otherMembers: row?.otherMembers ?? 0 };
}

export function registerAdminRoutes(
  app: FastifyInstance,
  db: Db,
  users: UserStore,
  sessions: Sessions,
): void {
  const findUser = (params: unknown): UserRow => {
    const { id } = parseInput(idParams, params);
    const user = users.findById(id);
    if (user === undefined) throw notFound('No user with this id.');
    return user;
  };

  /** The platform must always keep one active administrator who can sign in. */
  const guardLastAdmin = (user: UserRow, action: string): void => {
    if (user.role === 'Admin' && user.is_active === 1 && users.countActiveAdmins() <= 1) {
      throw conflict(`The last active administrator cannot be ${action}.`);
    }
  };

  /**
   * An administrator acting on their own row would be stranded: demoted or deactivated with every
   * call refused, or signed out before they could copy a temporary password. Runs after the
   * last-administrator rule, whose reason is the more telling one when both apply.
   */
  const guardSelf = (request: FastifyRequest, user: UserRow, action: string): void => {
    if (signedInUser(request).id === user.id) {
      throw conflict(`You cannot ${action} your own account. Ask another administrator.`);
    }
  };

  app.register((admin, _options, done) => {
    admin.addHook('preHandler', sessions.requireAdmin);

    admin.get('/api/admin/stats', () => platformStats(db));

    admin.get('/api/admin/users', (request) => userPage(db, parseInput(userQuery, request.query)));

    admin.patch('/api/admin/users/:id', (request) => {
      const user = findUser(request.params);
      const changes = parseInput(userChanges, request.body);
      if (changes.role !== undefined && changes.role !== 'Admin') {
        guardLastAdmin(user, 'demoted');
        guardSelf(request, user, 'demote');
      }
      if (changes.isActive === false) {
        guardLastAdmin(user, 'deactivated');
        guardSelf(request, user, 'deactivate');
      }
      const updated = db.transaction(() => {
        const row = users.update(user.id, {
          ...(changes.role === undefined ? {} : { role: changes.role }),
          ...(changes.isActive === undefined ? {} : { is_active: changes.isActive ? 1 : 0 }),
        });
        if (changes.isActive === false && user.is_active === 1) sessions.revokeAll(user.id);
        return users.require(row.id);
      })();
      return toAdminUserRecord(updated);
    });

    admin.get('/api/admin/users/:id/deletion-impact', (request) =>
      deletionImpact(db, findUser(request.params).id),
    );

    admin.delete('/api/admin/users/:id', (request, reply) => {
      const user = findUser(request.params);
      guardLastAdmin(user, 'deleted');
      guardSelf(request, user, 'delete');
      sessions.revokeAll(user.id);
      users.delete(user.id);
      return reply.status(204).send();
    });

    admin.post('/api/admin/users/:id/reset-password', async (request) => {
      const user = findUser(request.params);
      guardSelf(request, user, 'reset the password of');
      const temporaryPassword = generateTemporaryPassword();
      users.update(user.id, { password_hash: await hashPassword(temporaryPassword) });
      sessions.revokeAll(user.id);
      return { temporaryPassword };
    });

    admin.post('/api/admin/users/:id/revoke-sessions', (request, reply) => {
      const user = findUser(request.params);
      sessions.revokeAll(user.id);
      return reply.status(204).send();
    });

    done();
  });
}
