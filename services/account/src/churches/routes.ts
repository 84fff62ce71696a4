import type { FastifyInstance } from 'fastify';
import { z } from 'zod';
import type { Database } from '../db/database.js';
import { conflict, forbidden, HttpError, notFound } from '../http/errors.js';
import { idParams, parseInput } from '../http/validation.js';
import { signedInUser, type Sessions } from '../auth/sessions.js';
import { UserStore, type UserRow } from '../users/users.js';
import { PlanStore } from '../plans/plans.js';
import { ChurchStore, type ChurchRecord, type InvitationRow } from './churches.js';

const invitationDays = 7;
const millisecondsPerDay = 86_400_000;

const newChurch = z.object({
  name: z
    .string({ required_error: 'Name is required.' })
    .trim()
    .min(1, 'Name is required.')
    .max(200, 'Name must be at most 200 characters.'),
});

const newMember = z.object({
  userId: z.string({ required_error: 'userId is required.' }).min(1).max(100),
  isChurchAdmin: z
    .boolean({ invalid_type_error: 'isChurchAdmin must be true or false.' })
    .default(false),
});

const joinBody = z.object({
  token: z.string({ required_error: 'token is required.' }).min(1).max(200),
});

const invalidInvitation = () => notFound('This invitation link is not valid.');

/** Why an invitation cannot be used now, if it cannot. */
function invitationProblem(invitation: InvitationRow, now: Date): HttpError | undefined {
  if (invitation.used_at !== null) {
    return conflict('This invitation link has already been used. Ask for a new one.');
  }
  if (Date.parse(invitation.expires_at) <= now.getTime()) {
    return new HttpError(410, 'Gone', 'This invitation link has expired. Ask for a new one.');
  }
  return undefined;
}

export function registerChurchRoutes(
  app: FastifyInstance,
  db: Database,
  sessions: Sessions,
  clock: () => Date,
): void {
  const churches = new ChurchStore(db);
  const plans = new PlanStore(db);

  const existingChurch = async (params: unknown): Promise<ChurchRecord> => {
    const church = await churches.find(parseInput(idParams, params).id);
    if (church === undefined) throw notFound('Church not found.');
    return church;
  };

  const isAdminOf = (user: UserRow, churchId: string): boolean =>
    user.role === 'Admin' || (user.church_id === churchId && user.is_church_admin === 1);

  app.register((routes, _options, done) => {
    routes.addHook('preHandler', sessions.requireUser);

    routes.post('/api/churches', { preHandler: sessions.requireAdmin }, async (request, reply) => {
      const { name } = parseInput(newChurch, request.body);
      return reply.status(201).send(await churches.create(name));
    });

    routes.get('/api/churches', { preHandler: sessions.requireAdmin }, () => churches.list());

    routes.get('/api/churches/mine', async (request) => {
      const user = signedInUser(request);
      const church = user.church_id === null ? undefined : await churches.find(user.church_id);
      return {
        church: church ?? null,
        isChurchAdmin: church !== undefined && user.is_church_admin === 1,
      };
    });

    routes.post(
      '/api/churches/:id/members',
      { preHandler: sessions.requireAdmin },
      async (request, reply) => {
        const church = await existingChurch(request.params);
        const { userId, isChurchAdmin } = parseInput(newMember, request.body);
        await db.transaction(async (tx) => {
          if ((await new UserStore(tx).findById(userId)) === undefined) {
            throw notFound('User not found.');
          }
          await new ChurchStore(tx).setMember(church.id, userId, isChurchAdmin);
          await new PlanStore(tx).adoptIntoChurch(userId, church.id);
        });
        return reply.status(204).send();
      },
    );

    routes.post('/api/churches/:id/invitations', async (request, reply) => {
      const church = await existingChurch(request.params);
      const user = signedInUser(request);
      if (!isAdminOf(user, church.id)) {
        throw forbidden('Only an administrator or an admin of this church can invite people.');
      }
      const now = clock();
      const expiresAt = new Date(now.getTime() + invitationDays * millisecondsPerDay);
      const token = await churches.invite(church.id, user.id, now, expiresAt);
      return reply.status(201).send({
        token,
        path: `/churches/join/${token}`,
        expiresAt: expiresAt.toISOString(),
      });
    });

    routes.post('/api/churches/join', async (request) => {
      const { token } = parseInput(joinBody, request.body);
      const user = signedInUser(request);
      return db.transaction(async (tx) => {
        const store = new ChurchStore(tx);
        const invitation = await store.invitation(token);
        if (invitation === undefined) throw invalidInvitation();
        const now = clock();
        const problem = invitationProblem(invitation, now);
        if (problem !== undefined) throw problem;
        const church = await store.find(invitation.church_id);
        if (church === undefined) throw invalidInvitation();
        if (user.church_id === church.id) {
          return { church, isChurchAdmin: user.is_church_admin === 1 };
        }
        const current = user.church_id === null ? undefined : await store.find(user.church_id);
        if (current !== undefined) throw conflict(`You already belong to ${current.name}.`);
        await store.setMember(church.id, user.id, false);
        await store.useInvitation(token, user.id, now);
        await new PlanStore(tx).adoptIntoChurch(user.id, church.id);
        return { church: { ...church, memberCount: church.memberCount + 1 }, isChurchAdmin: false };
      });
    });

    routes.get('/api/churches/:id/plans', async (request) => {
      const church = await existingChurch(request.params);
      const user = signedInUser(request);
      if (user.church_id !== church.id) {
        throw forbidden('Only members of this church can see its plans.');
      }
      return plans.churchDirectory(church.id, user.id);
    });

    done();
  });
}
