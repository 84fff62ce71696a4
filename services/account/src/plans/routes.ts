import type { FastifyInstance } from 'fastify';
import { z } from 'zod';
import type { Db } from '../db/database.js';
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

export function registerPlanRoutes(app: FastifyInstance, db: Db, sessions: Sessions): void {
  const plans = new PlanStore(db);

  const visiblePlan = (params: unknown, userId: string): PlanRow => {
    const { id } = parseInput(idParams, params);
    const plan = plans.find(id);
    if (plan === undefined || !canSeePlan(plans, plan, userId)) throw notFound('Plan not found.');
    return plan;
  };

  const ownedPlan = (params: unknown, userId: string, action: string): PlanRow => {
    const plan = visiblePlan(params, userId);
    if (plan.created_by !== userId) throw forbidden(`Only the plan's owner can ${action}.`);
    return plan;
  };

  const planRecord = (id: string) => plans.toRecord(plans.find(id) ?? notFoundPlan());

  app.register((routes, _options, done) => {
    routes.addHook('preHandler', sessions.requireUser);

    routes.get('/api/plans', (request) =>
      plans.listFor(signedInUser(request).id).map((plan) => plans.toRecord(plan)),
    );

    routes.get('/api/plans/:id', (request) =>
      plans.toRecord(visiblePlan(request.params, signedInUser(request).id)),
    );

    routes.post('/api/plans', (request, reply) => {
      const body = parseInput(newPlan, request.body);
      const plan = plans.create(
        signedInUser(request).id,
        body.title,
        body.description,
        body.isPublic,
      );
      return reply.status(201).send(plans.toRecord(plan));
    });

    routes.post('/api/plans/:id/days', (request) => {
      const plan = ownedPlan(request.params, signedInUser(request).id, 'add days');
      const day = parseInput(newDay, request.body);
      if (plan.status !== 'Draft' && plan.status !== 'Active') {
        throw conflict(`Days cannot be added to a plan that is ${plan.status.toLowerCase()}.`);
      }
      db.transaction(() => {
        if (plans.hasDay(plan.id, day.dayNumber)) {
          throw conflict(`Day ${day.dayNumber} already exists in this plan.`);
        }
        if (plans.dayCount(plan.id) >= maxDays) {
          throw conflict(`A plan can have at most ${maxDays} days.`);
        }
        plans.addDay(plan.id, day);
      })();
      return planRecord(plan.id);
    });

    routes.post('/api/plans/:id/publish', (request) => {
      const plan = ownedPlan(request.params, signedInUser(request).id, 'publish it');
      if (plan.status !== 'Draft') throw conflict('Only a draft plan can be published.');
      if (plans.dayCount(plan.id) === 0) {
        throw conflict('Add at least one day before publishing the plan.');
      }
      plans.setStatus(plan.id, 'Active');
      return planRecord(plan.id);
    });

    routes.post('/api/plans/:id/archive', (request) => {
      const plan = ownedPlan(request.params, signedInUser(request).id, 'archive it');
      if (plan.status !== 'Active') throw conflict('Only an active plan can be archived.');
      plans.setStatus(plan.id, 'Archived');
      return planRecord(plan.id);
    });

    routes.delete('/api/plans/:id', (request, reply) => {
      const plan = ownedPlan(request.params, signedInUser(request).id, 'delete it');
      plans.delete(plan.id);
      return reply.status(204).send();
    });

    routes.post('/api/plans/:id/join', (request, reply) => {
      const user = signedInUser(request);
      const plan = visiblePlan(request.params, user.id);
      if (plan.status !== 'Active') throw conflict('Only an active plan can be joined.');
      if (plan.is_public !== 1 && plan.created_by !== user.id) {
        throw forbidden('This plan is private.');
      }
      plans.join(plan.id, user.id);
      return reply.status(204).send();
    });

    routes.post('/api/plans/:id/progress', (request, reply) => {
      const user = signedInUser(request);
      const plan = visiblePlan(request.params, user.id);
      const { dayNumber } = parseInput(progressBody, request.body);
      if (!plans.isParticipant(plan.id, user.id)) {
        throw forbidden('Join this plan before recording progress.');
      }
      if (plan.status !== 'Active') {
        throw conflict(
          `Progress cannot be recorded on a plan that is ${plan.status.toLowerCase()}.`,
        );
      }
      if (!plans.hasDay(plan.id, dayNumber)) throw badRequest(`This plan has no day ${dayNumber}.`);
      plans.recordProgress(plan.id, user.id, dayNumber);
      return reply.status(204).send();
    });

    done();
  });
}

function notFoundPlan(): never {
  throw notFound('Plan not found.');
}
