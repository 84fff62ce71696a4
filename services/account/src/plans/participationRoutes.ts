import type { FastifyInstance } from 'fastify';
import type { Database } from '../db/database.js';
import { badRequest, conflict, forbidden, notFound } from '../http/errors.js';
import { parseInput } from '../http/validation.js';
import { signedInUser } from '../auth/sessions.js';
import { requireActive, type PlanAccess } from './access.js';
import { daysBetween, dateIn } from './calendar.js';
import { dayDate, PlanStore, type PlanRow } from './plans.js';
import { memberParams, progressBody, todayQuery } from './schemas.js';

/** Today's day of a dated plan for someone who completed `currentDay` days, if it has one. */
async function todaysReading(plans: PlanStore, plan: PlanRow, today: string, currentDay: number) {
  if (plan.start_date === null) return undefined;
  const dayNumber = daysBetween(plan.start_date, today) + 1;
  const day = dayNumber >= 1 ? await plans.day(plan.id, dayNumber) : undefined;
  if (day === undefined) return undefined;
  return {
    planId: plan.id,
    title: plan.title,
    icon: plan.icon,
    color: plan.color,
    dayNumber,
    date: dayDate(plan.start_date, dayNumber),
    dayTitle: day.title,
    verseRefs: day.verseRefs,
    currentDay,
    done: currentDay >= dayNumber,
    behindBy: Math.max(0, dayNumber - 1 - currentDay),
  };
}

export interface ParticipationOptions {
  /** What "now" is for today's readings. */
  clock: () => Date;
  /** Told when someone stops being a member, so live plan messages stop reaching them. */
  membershipEnded: (planId: string, userId: string) => void;
}

/** Taking part in plans: joining, leaving, progress and what is due today. */
export function registerParticipationRoutes(
  routes: FastifyInstance,
  db: Database,
  access: PlanAccess,
  { clock, membershipEnded }: ParticipationOptions,
): void {
  const plans = new PlanStore(db);

  routes.get('/api/plans/today', async (request) => {
    const { timeZone } = parseInput(todayQuery, request.query);
    const userId = signedInUser(request).id;
    const today = dateIn(timeZone, clock());
    const readings = await Promise.all(
      (await plans.listDatedActiveFor(userId)).map(async (plan) =>
        todaysReading(plans, plan, today, (await plans.currentDay(plan.id, userId)) ?? 0),
      ),
    );
    return readings.filter((reading) => reading !== undefined);
  });

  routes.post('/api/plans/:id/join', async (request, reply) => {
    const user = signedInUser(request);
    const plan = await access.visible(request.params, user.id);
    if (plan.status !== 'Active') throw conflict('Only an active plan can be joined.');
    if (plan.is_public !== 1 && plan.created_by !== user.id) {
      throw forbidden('This plan is private.');
    }
    await plans.join(plan.id, user.id);
    return reply.status(204).send();
  });

  routes.post('/api/plans/:id/progress', async (request, reply) => {
    const userId = signedInUser(request).id;
    const plan = await access.takingPart(request.params, userId);
    const { dayNumber } = parseInput(progressBody, request.body);
    requireActive(plan);
    if (!(await plans.hasDay(plan.id, dayNumber))) {
      throw badRequest(`This plan has no day ${dayNumber}.`);
    }
    await db.transaction((tx) => new PlanStore(tx).recordProgress(plan.id, userId, dayNumber));
    return reply.status(204).send();
  });

  routes.post('/api/plans/:id/progress/undo', async (request) => {
    const userId = signedInUser(request).id;
    const plan = await access.takingPart(request.params, userId);
    requireActive(plan);
    const currentDay = await db.transaction((tx) =>
      new PlanStore(tx).undoProgress(plan.id, userId),
    );
    if (currentDay === undefined) throw conflict('There is no completed day to undo.');
    return { currentDay };
  });

  routes.post('/api/plans/:id/leave', async (request, reply) => {
    const userId = signedInUser(request).id;
    const plan = await access.visible(request.params, userId);
    if (plan.created_by === userId) {
      throw conflict('The owner cannot leave their own plan. Archive or delete it instead.');
    }
    if (!(await plans.removeParticipant(plan.id, userId))) {
      throw conflict('You are not a member of this plan.');
    }
    membershipEnded(plan.id, userId);
    return reply.status(204).send();
  });

  routes.get('/api/plans/:id/members', async (request) => {
    const plan = await access.owned(request.params, signedInUser(request).id, 'see its members');
    return plans.memberList(plan);
  });

  routes.delete('/api/plans/:id/members/:userId', async (request, reply) => {
    const { userId } = parseInput(memberParams, request.params);
    const plan = await access.owned(request.params, signedInUser(request).id, 'remove members');
    if (userId === plan.created_by || !(await plans.removeParticipant(plan.id, userId))) {
      throw notFound('That person is not a member of this plan.');
    }
    membershipEnded(plan.id, userId);
    return reply.status(204).send();
  });
}
