import type { FastifyInstance } from 'fastify';
import { z } from 'zod';
import { parseInput } from '../http/validation.js';
import { signedInUser, type Sessions } from '../auth/sessions.js';
import { toUserRecord, type UserStore } from './users.js';

const profileBody = z.object({
  displayName: z
    .string({ required_error: 'Display name is required.' })
    .trim()
    .min(1, 'Display name is required.')
    .max(100, 'Display name must be at most 100 characters.'),
});

export function registerUserRoutes(
  app: FastifyInstance,
  users: UserStore,
  sessions: Sessions,
): void {
  app.get('/api/users/me', { preHandler: sessions.requireUser }, (request) =>
    toUserRecord(signedInUser(request)),
  );

  app.put('/api/users/me', { preHandler: sessions.requireUser }, async (request) => {
    const body = parseInput(profileBody, request.body);
    const user = signedInUser(request);
    return toUserRecord(await users.update(user.id, { display_name: body.displayName }));
  });
}
