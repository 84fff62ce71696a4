import type { FastifyInstance } from 'fastify';
import { z } from 'zod';
import type { Database } from '../db/database.js';
import { parseInput } from '../http/validation.js';
import { serviceVersion } from '../version.generated.js';
import { challengePattern, identityProof } from './proof.js';

const healthQuery = z.object({
  challenge: z
    .string()
    .regex(challengePattern, 'challenge must be 32 to 128 lower-case hexadecimal digits.')
    .optional(),
});

/**
 * Says the service is up and which Kovalin version it belongs to; with a challenge, proves which
 * data folder's key it holds.
 */
export function registerHealthRoutes(app: FastifyInstance, key: Buffer, db: Database): void {
  app.get('/health', (request) => {
    const { challenge } = parseInput(healthQuery, request.query);
    if (challenge === undefined) return { status: 'ok', version: serviceVersion };
    const endpoint = {
      address: request.socket.localAddress ?? '',
      port: request.socket.localPort ?? 0,
    };
    return {
      status: 'ok',
      version: serviceVersion,
      proof: identityProof(key, challenge, endpoint),
    };
  });

  /**
   * For a load balancer: ready while the database answers. A stopping service answers 503 to
   * every request, this one included, until its requests in flight are done.
   */
  app.get('/health/ready', async (_request, reply) => {
    try {
      await db.get('SELECT 1');
      return { status: 'ready' };
    } catch {
      return reply
        .status(503)
        .send({ title: 'Not ready', description: 'The service cannot reach its database.' });
    }
  });
}
