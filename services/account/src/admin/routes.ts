import type { FastifyInstance, FastifyRequest } from 'fastify';
import { z } from 'zod';
import type { Database, SqlValue } from '../db/database.js';
import { conflict, notFound } from '../http/errors.js';
import { idParams, parseInput } from '../http/validation.js';
import { generateTemporaryPassword, hashPassword } from '../auth/passwords.js';
import { signedInUser, type Sessions } from '../auth/sessions.js';
import { roles, toAdminUserRecord, UserStore, type UserRow } from '../users/users.js';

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

async function countOf(db: Database, sql: string): Promise<number> {
  return (await db.get<{ n: number }>(sql))?.n ?? 0;
}

async function platformStats(db: Database) {
  const [
    totalUsers,
    activeUsers,
    adminUsers,
    totalChurches,
    totalNotes,
    totalPlans,
    totalCommunityPosts,
  ] = await Promise.all(
    [
      'SELECT COUNT(*) AS n FROM users',
      'SELECT COUNT(*) AS n FROM users WHERE is_active = 1',
      "SELECT COUNT(*) AS n FROM users WHERE role = 'Admin'",
      'SELECT COUNT(*) AS n FROM churches',
      'SELECT COUNT(*) AS n FROM notes',
      'SELECT COUNT(*) AS n FROM plans',
      'SELECT COUNT(*) AS n FROM community_posts',
    ].map((sql) => countOf(db, sql)),
  );
  return {
    totalUsers,
    activeUsers,
    adminUsers,
    totalChurches,
    totalNotes,
    totalPlans,
    totalCommunityPosts,
  };
}

async function userPage(db: Database, query: z.infer<typeof userQuery>) {
  const conditions: string[] = [];
  const values: SqlValue[] = [];
  if (query.search !== undefined && query.search !== '') {
    const like = db.dialect.caseInsensitiveLike;
    conditions.push(`(email ${like} ? ESCAPE '\\' OR display_name ${like} ? ESCAPE '\\')`);
    const pattern = `%${escapeLike(query.search)}%`;
    values.push(pattern, pattern);
  }
  if (query.role !== undefined) {
    conditions.push('role = ?');
    values.push(query.role);
  }
  const where = conditions.length > 0 ? `WHERE ${conditions.join(' AND ')}` : '';
  const [total, rows] = await Promise.all([
    db.get<{ n: number }>(`SELECT COUNT(*) AS n FROM users ${where}`, values),
    db.all<UserRow>(`SELECT * FROM users ${where} ORDER BY created_at DESC, id LIMIT ? OFFSET ?`, [
      ...values,
      query.pageSize,
      (query.page - 1) * query.pageSize,
    ]),
  ]);
  return {
    users: rows.map(toAdminUserRecord),
    total: total?.n ?? 0,
    page: query.page,
    pageSize: query.pageSize,
  };
}

/**
 * What deleting an account takes with it beyond its own data: the plans it created go, and with
 * them every other member's progress in those plans.
 */
async function deletionImpact(db: Database, userId: string) {
  const row = await db.get<{ ownedPlans: number; otherMembers: number }>(
    `SELECT
       (SELECT COUNT(*) FROM plans WHERE created_by = ?) AS "ownedPlans",
       (SELECT COUNT(DISTINCT participant.user_id)
          FROM plan_participants AS participant
          JOIN plans ON plans.id = participant.plan_id
         WHERE plans.created_by = ? AND participant.user_id <> ?) AS "otherMembers"`,
    [userId, userId, userId],
  );
  return { ownedPlans: row?.ownedPlans ?? 0, otherMembers: row?.otherMembers ?? 0 };
}

export function registerAdminRoutes(app: FastifyInstance, db: Database, sessions: Sessions): void {
  const users = new UserStore(db);

  const findUser = async (params: unknown): Promise<UserRow> => {
    const { id } = parseInput(idParams, params);
    const user = await users.findById(id);
    if (user === undefined) throw notFound('No user with this id.');
    return user;
  };

  /** The platform must always keep one active administrator who can sign in. */
  const guardLastAdmin = async (user: UserRow, action: string): Promise<void> => {
    if (user.role === 'Admin' && user.is_active === 1 && (await users.countActiveAdmins()) <= 1) {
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

    admin.patch('/api/admin/users/:id', async (request) => {
      const user = await findUser(request.params);
      const changes = parseInput(userChanges, request.body);
      if (changes.role !== undefined && changes.role !== 'Admin') {
        await guardLastAdmin(user, 'demoted');
        guardSelf(request, user, 'demote');
      }
      if (changes.isActive === false) {
        await guardLastAdmin(user, 'deactivated');
        guardSelf(request, user, 'deactivate');
      }
      const updated = await db.transaction(async (tx) => {
        const accounts = new UserStore(tx);
        await accounts.update(user.id, {
          ...(changes.role === undefined ? {} : { role: changes.role }),
          ...(changes.isActive === undefined ? {} : { is_active: changes.isActive ? 1 : 0 }),
        });
        if (changes.isActive === false && user.is_active === 1) {
          await sessions.revokeAll(user.id, tx);
        }
        return accounts.require(user.id);
      });
      return toAdminUserRecord(updated);
    });

    admin.get('/api/admin/users/:id/deletion-impact', async (request) =>
      deletionImpact(db, (await findUser(request.params)).id),
    );

    admin.delete('/api/admin/users/:id', async (request, reply) => {
      const user = await findUser(request.params);
      await guardLastAdmin(user, 'deleted');
      guardSelf(request, user, 'delete');
      await sessions.revokeAll(user.id);
      await users.delete(user.id);
      return reply.status(204).send();
    });

    admin.post('/api/admin/users/:id/reset-password', async (request) => {
      const user = await findUser(request.params);
      guardSelf(request, user, 'reset the password of');
      const temporaryPassword = generateTemporaryPassword();
      await users.update(user.id, { password_hash: await hashPassword(temporaryPassword) });
      await sessions.revokeAll(user.id);
      return { temporaryPassword };
    });

    admin.post('/api/admin/users/:id/revoke-sessions', async (request, reply) => {
      const user = await findUser(request.params);
      await sessions.revokeAll(user.id);
      return reply.status(204).send();
    });

    done();
  });
}
