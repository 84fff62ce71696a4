import type { FastifyInstance } from 'fastify';
import { z } from 'zod';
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
export function registerHealthRoutes(app: FastifyInstance, key: Buffer): void {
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
}
