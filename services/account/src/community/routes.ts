import type { FastifyInstance } from 'fastify';
import { z } from 'zod';
import type { Db } from '../db/database.js';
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

export function registerCommunityRoutes(app: FastifyInstance, db: Db, sessions: Sessions): void {
  const posts = new PostStore(db);

  const visiblePost = (params: unknown, viewerId: string): PostRow => {
    const { id } = parseInput(idParams, params);
    const row = posts.find(id);
    if (row === undefined || (row.visibility !== 'Public' && row.author_id !== viewerId)) {
      throw notFound('Post not found.');
    }
    return row;
  };

  const ownPost = (params: unknown, viewerId: string): PostRow => {
    const row = visiblePost(params, viewerId);
    if (row.author_id !== viewerId) throw forbidden('You can only change your own posts.');
    return row;
  };

  app.register((routes, _options, done) => {
    routes.addHook('preHandler', sessions.requireUser);

    routes.get('/api/community', (request) => {
      const viewerId = signedInUser(request).id;
      const query = parseInput(feedQuery, request.query);
      return posts
        .feed(viewerId, query.feed, query.take, query.before)
        .map((row) => toPost(row, viewerId));
    });

    routes.post('/api/community', (request, reply) => {
      const viewerId = signedInUser(request).id;
      const created = posts.create(viewerId, parseInput(postBody, request.body));
      return reply.status(201).send(toPost(created, viewerId));
    });

    routes.put('/api/community/:id', (request) => {
      const viewerId = signedInUser(request).id;
      const existing = ownPost(request.params, viewerId);
      const body = parseInput(postBody, request.body);
      if (body.kind !== existing.kind) throw badRequest("A post's type cannot be changed.");
      return toPost(posts.update(existing.id, body), viewerId);
    });

    routes.delete('/api/community/:id', (request, reply) => {
      const post = ownPost(request.params, signedInUser(request).id);
      posts.remove(post.id);
      return reply.status(204).send();
    });

    routes.post('/api/community/:id/reports', (request, reply) => {
      const viewerId = signedInUser(request).id;
      const post = visiblePost(request.params, viewerId);
      const { reason } = parseInput(reportBody, request.body);
      if (post.author_id === viewerId) throw badRequest('You cannot report your own post.');
      posts.report(post.id, viewerId, reason ?? null);
      return reply.status(204).send();
    });

    done();
  });
}
