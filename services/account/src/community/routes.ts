import type { FastifyInstance } from 'fastify';
import { z } from 'zod';
import type { Database } from '../db/database.js';
import { badRequest, forbidden, notFound } from '../http/errors.js';
import { idParams, parseInput } from '../http/validation.js';
import { signedInUser, type Sessions } from '../auth/sessions.js';
import { postBody, PostStore, toPost, type PostRow } from './posts.js';

const feedQuery = z.object({
  feed: z
    .enum(['everyone', 'mine'], { message: 'feed must be everyone or mine.' })
    .default('everyone'),
  take: z.coerce
    .number()
    .int()
    .min(1, 'take must be from 1 to 100.')
    .max(100, 'take must be from 1 to 100.')
    .default(30),
  before: z
    .string()
    .refine((text) => !Number.isNaN(Date.parse(text)), 'before must be a date and time.')
    .transform((text) => new Date(text).toISOString())
    .optional(),
});

const reportBody = z.object({
  reason: z.string().trim().max(500, 'A reason can have at most 500 characters.').nullish(),
});

export function registerCommunityRoutes(
  app: FastifyInstance,
  db: Database,
  sessions: Sessions,
): void {
  const posts = new PostStore(db);

  const visiblePost = async (params: unknown, viewerId: string): Promise<PostRow> => {
    const { id } = parseInput(idParams, params);
    const row = await posts.find(id);
    if (row === undefined || (row.visibility !== 'Public' && row.author_id !== viewerId)) {
      throw notFound('Post not found.');
    }
    return row;
  };

  const ownPost = async (params: unknown, viewerId: string): Promise<PostRow> => {
    const row = await visiblePost(params, viewerId);
    if (row.author_id !== viewerId) throw forbidden('You can only change your own posts.');
    return row;
  };

  app.register((routes, _options, done) => {
    routes.addHook('preHandler', sessions.requireUser);

    routes.get('/api/community', async (request) => {
      const viewerId = signedInUser(request).id;
      const query = parseInput(feedQuery, request.query);
      const rows = await posts.feed(viewerId, query.feed, query.take, query.before);
      return rows.map((row) => toPost(row, viewerId));
    });

    routes.post('/api/community', async (request, reply) => {
      const viewerId = signedInUser(request).id;
      const created = await posts.create(viewerId, parseInput(postBody, request.body));
      return reply.status(201).send(toPost(created, viewerId));
    });

    routes.put('/api/community/:id', async (request) => {
      const viewerId = signedInUser(request).id;
      const existing = await ownPost(request.params, viewerId);
      const body = parseInput(postBody, request.body);
      if (body.kind !== existing.kind) throw badRequest("A post's type cannot be changed.");
      return toPost(await posts.update(existing.id, body), viewerId);
    });

    routes.delete('/api/community/:id', async (request, reply) => {
      const post = await ownPost(request.params, signedInUser(request).id);
      await posts.remove(post.id);
      return reply.status(204).send();
    });

    routes.post('/api/community/:id/reports', async (request, reply) => {
      const viewerId = signedInUser(request).id;
      const post = await visiblePost(request.params, viewerId);
      const { reason } = parseInput(reportBody, request.body);
      if (post.author_id === viewerId) throw badRequest('You cannot report your own post.');
      await posts.report(post.id, viewerId, reason ?? null);
      return reply.status(204).send();
    });

    done();
  });
}
