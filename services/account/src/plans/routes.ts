import type { FastifyInstance } from 'fastify';
import type { Database } from '../db/database.js';
import { badRequest, conflict, notFound } from '../http/errors.js';
import { parseInput } from '../http/validation.js';
import { signedInUser, type Sessions } from '../auth/sessions.js';
import { PlanAccess } from './access.js';
import { registerParticipationRoutes, type ParticipationOptions } from './participationRoutes.js';
import { maxDays, newDay, newPlan, planChanges, schedule } from './schemas.js';
import { PlanStore, type PlanChanges, type PlanRow, type ScheduledDay } from './plans.js';

/** The stored columns of the fields sent; fields left out stay as they are. */
function storedChanges(changes: ReturnType<typeof planChanges.parse>): PlanChanges {
  const stored: PlanChanges = {};
  if (changes.title !== undefined) stored.title = changes.title;
  if (changes.description !== undefined) stored.description = changes.description;
  if (changes.isPublic !== undefined) stored.is_public = changes.isPublic ? 1 : 0;
  if (changes.startDate !== undefined) stored.start_date = changes.startDate;
  if (changes.icon !== undefined) stored.icon = changes.icon;
  if (changes.color !== undefined) stored.color = changes.color;
  return stored;
}

/** A new schedule may name each existing day once, and only days the plan has. */
function checkSchedule(
  plan: PlanRow,
  days: readonly ScheduledDay[],
  existing: ReadonlySet<number>,
): void {
  if (days.length === 0 && plan.status !== 'Draft') {
    throw conflict('A published plan needs at least one day.');
  }
  const named = new Set<number>();
  for (const { from } of days) {
    if (from === undefined) continue;
    if (!existing.has(from)) throw badRequest(`This plan has no day ${from}.`);
    if (named.has(from)) throw badRequest(`Day ${from} is named twice.`);
    named.add(from);
  }
}

export function registerPlanRoutes(
  app: FastifyInstance,
  db: Database,
  sessions: Sessions,
  participation: ParticipationOptions,
): void {
  const plans = new PlanStore(db);
  const access = new PlanAccess(plans);

  const planRecord = async (id: string, viewerId: string) => {
    const plan = await plans.find(id);
    if (plan === undefined) throw notFound('Plan not found.');
    return plans.toRecord(plan, viewerId);
  };

  app.register((routes, _options, done) => {
    routes.addHook('preHandler', sessions.requireUser);

    routes.get('/api/plans', async (request) => {
      const userId = signedInUser(request).id;
      const list = await plans.listFor(userId);
      return Promise.all(list.map((plan) => plans.toRecord(plan, userId)));
    });

    routes.get('/api/plans/:id', async (request) => {
      const userId = signedInUser(request).id;
      return plans.toRecord(await access.visible(request.params, userId), userId);
    });

    routes.post('/api/plans', async (request, reply) => {
      const body = parseInput(newPlan, request.body);
      const user = signedInUser(request);
      const plan = await plans.create(user.id, user.church_id, body);
      return reply.status(201).send(await plans.toRecord(plan, user.id));
    });

    routes.patch('/api/plans/:id', async (request) => {
      const userId = signedInUser(request).id;
      const plan = await access.editable(request.params, userId, 'change it');
      await plans.update(plan.id, storedChanges(parseInput(planChanges, request.body)));
      return planRecord(plan.id, userId);
    });

    routes.post('/api/plans/:id/days', async (request) => {
      const userId = signedInUser(request).id;
      const plan = await access.owned(request.params, userId, 'add days');
      const day = parseInput(newDay, request.body);
      if (plan.status !== 'Draft' && plan.status !== 'Active') {
        throw conflict(`Days cannot be added to a plan that is ${plan.status.toLowerCase()}.`);
      }
      await db.transaction(async (tx) => {
        const planDays = new PlanStore(tx);
        await planDays.holdInTransaction(plan.id);
        if (await planDays.hasDay(plan.id, day.dayNumber)) {
          throw conflict(`Day ${day.dayNumber} already exists in this plan.`);
        }
        if ((await planDays.dayCount(plan.id)) >= maxDays) {
          throw conflict(`A plan can have at most ${maxDays} days.`);
        }
        await planDays.addDay(plan.id, day);
      });
      return planRecord(plan.id, userId);
    });

    routes.put('/api/plans/:id/days', async (request) => {
      const userId = signedInUser(request).id;
      const plan = await access.editable(request.params, userId, 'change its days');
      const days = parseInput(schedule, request.body).days.map(
        ({ dayNumber, title, verseRefs }): ScheduledDay => ({ from: dayNumber, title, verseRefs }),
      );
      await db.transaction(async (tx) => {
        const planDays = new PlanStore(tx);
        await planDays.holdInTransaction(plan.id);
        const existing = await planDays.days(plan.id);
        checkSchedule(plan, days, new Set(existing.map((day) => day.dayNumber)));
        await planDays.replaceDays(plan.id, days);
      });
      return planRecord(plan.id, userId);
    });

    routes.post('/api/plans/:id/publish', async (request) => {
      const userId = signedInUser(request).id;
      const plan = await access.owned(request.params, userId, 'publish it');
      if (plan.status !== 'Draft') throw conflict('Only a draft plan can be published.');
      if ((await plans.dayCount(plan.id)) === 0) {
        throw conflict('Add at least one day before publishing the plan.');
      }
      await plans.setStatus(plan.id, 'Active');
      return planRecord(plan.id, userId);
    });

    routes.post('/api/plans/:id/archive', async (request) => {
      const userId = signedInUser(request).id;
      const plan = await access.owned(request.params, userId, 'archive it');
      if (plan.status !== 'Active') throw conflict('Only an active plan can be archived.');
      await plans.setStatus(plan.id, 'Archived');
      return planRecord(plan.id, userId);
    });

    routes.delete('/api/plans/:id', async (request, reply) => {
      const plan = await access.owned(request.params, signedInUser(request).id, 'delete it');
      await plans.delete(plan.id);
      return reply.status(204).send();
    });

    registerParticipationRoutes(routes, db, access, participation);
    done();
  });
}
