import type { FastifyInstance } from 'fastify';
import { z } from 'zod';
import type { Database } from '../db/database.js';
import { badRequest, conflict, forbidden, notFound } from '../http/errors.js';
import { idParams, parseInput } from '../http/validation.js';
import { signedInUser, type Sessions } from '../auth/sessions.js';
import { bookForCode } from '../bible/catalog.js';
import { canSeePlan, PlanStore, type PlanRow } from './plans.js';

const maxDays = 400;

const newPlan = z.object({
  title: z
    .string({ required_error: 'Title is required.' })
    .trim()
    .min(1, 'Title is required.')
    .max(200, 'Title must be at most 200 characters.'),
  description: z
    .string()
    .trim()
    .max(2000, 'Description must be at most 2000 characters.')
    .nullish()
    .transform((text) => (text === '' || text === undefined ? null : text)),
  isPublic: z.boolean({ invalid_type_error: 'isPublic must be true or false.' }).default(false),
});

const verseRefPattern = /^([1-3]?[A-Z]{2,3})\.(\d{1,3})\.(\d{1,3})$/;

const verseRef = z.string().refine(
  (ref) => {
    const match = verseRefPattern.exec(ref);
    const book = match?.[1] === undefined ? undefined : bookForCode(match[1]);
    const chapter = Number(match?.[2]);
    return book !== undefined && chapter >= 1 && chapter <= book.chapters;
  },
  (ref) => ({ message: `"${ref}" is not a passage of the form BOOK.CHAPTER.VERSE, e.g. JHN.3.1.` }),
);

const newDay = z.object({
  dayNumber: z
    .number({ required_error: 'dayNumber is required.' })
    .int('dayNumber must be a whole number.')
    .min(1, 'dayNumber must be 1 or more.'),
  title: z.string().trim().max(200, 'Day title must be at most 200 characters.').default(''),
  verseRefs: z
    .array(verseRef, { invalid_type_error: 'verseRefs must be a list of passages.' })
    .max(50, 'A day can list at most 50 passages.')
    .default([]),
});

const progressBody = z.object({
  dayNumber: z
    .number({ required_error: 'dayNumber is required.' })
    .int('dayNumber must be a whole number.')
    .min(1, 'dayNumber must be 1 or more.'),
});

export function registerPlanRoutes(app: FastifyInstance, db: Database, sessions: Sessions): void {
  const plans = new PlanStore(db);

  const visiblePlan = async (params: unknown, userId: string): Promise<PlanRow> => {
    const { id } = parseInput(idParams, params);
    const plan = await plans.find(id);
    if (plan === undefined || !(await canSeePlan(plans, plan, userId))) {
      throw notFound('Plan not found.');
    }
    return plan;
  };

  const ownedPlan = async (params: unknown, userId: string, action: string): Promise<PlanRow> => {
    const plan = await visiblePlan(params, userId);
    if (plan.created_by !== userId) throw forbidden(`Only the plan's owner can ${action}.`);
    return plan;
  };

  const planRecord = async (id: string) => plans.toRecord((await plans.find(id)) ?? notFoundPlan());

  app.register((routes, _options, done) => {
    routes.addHook('preHandler', sessions.requireUser);

    routes.get('/api/plans', async (request) => {
      const list = await plans.listFor(signedInUser(request).id);
      return Promise.all(list.map((plan) => plans.toRecord(plan)));
    });

    routes.get('/api/plans/:id', async (request) =>
      plans.toRecord(await visiblePlan(request.params, signedInUser(request).id)),
    );

    routes.post('/api/plans', async (request, reply) => {
      const body = parseInput(newPlan, request.body);
      const plan = await plans.create(
        signedInUser(request).id,
        body.title,
        body.description,
        body.isPublic,
      );
      return reply.status(201).send(await plans.toRecord(plan));
    });

    routes.post('/api/plans/:id/days', async (request) => {
      const plan = await ownedPlan(request.params, signedInUser(request).id, 'add days');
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
      return planRecord(plan.id);
    });

    routes.post('/api/plans/:id/publish', async (request) => {
      const plan = await ownedPlan(request.params, signedInUser(request).id, 'publish it');
      if (plan.status !== 'Draft') throw conflict('Only a draft plan can be published.');
      if ((await plans.dayCount(plan.id)) === 0) {
        throw conflict('Add at least one day before publishing the plan.');
      }
      await plans.setStatus(plan.id, 'Active');
      return planRecord(plan.id);
    });

    routes.post('/api/plans/:id/archive', async (request) => {
      const plan = await ownedPlan(request.params, signedInUser(request).id, 'archive it');
      if (plan.status !== 'Active') throw conflict('Only an active plan can be archived.');
      await plans.setStatus(plan.id, 'Archived');
      return planRecord(plan.id);
    });

    routes.delete('/api/plans/:id', async (request, reply) => {
      const plan = await ownedPlan(request.params, signedInUser(request).id, 'delete it');
      await plans.delete(plan.id);
      return reply.status(204).send();
    });

    routes.post('/api/plans/:id/join', async (request, reply) => {
      const user = signedInUser(request);
      const plan = await visiblePlan(request.params, user.id);
      if (plan.status !== 'Active') throw conflict('Only an active plan can be joined.');
      if (plan.is_public !== 1 && plan.created_by !== user.id) {
        throw forbidden('This plan is private.');
      }
      await plans.join(plan.id, user.id);
      return reply.status(204).send();
    });

    routes.post('/api/plans/:id/progress', async (request, reply) => {
      const user = signedInUser(request);
      const plan = await visiblePlan(request.params, user.id);
      const { dayNumber } = parseInput(progressBody, request.body);
      if (!(await plans.isParticipant(plan.id, user.id))) {
        throw forbidden('Join this plan before recording progress.');
      }
      if (plan.status !== 'Active') {
        throw conflict(
          `Progress cannot be recorded on a plan that is ${plan.status.toLowerCase()}.`,
        );
      }
      if (!(await plans.hasDay(plan.id, dayNumber))) {
        throw badRequest(`This plan has no day ${dayNumber}.`);
      }
      await plans.recordProgress(plan.id, user.id, dayNumber);
      return reply.status(204).send();
    });

    done();
  });
}

function notFoundPlan(): never {
  throw notFound('Plan not found.');
}
