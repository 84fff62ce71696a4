import type { FastifyInstance, FastifyRequest } from 'fastify';
import { z } from 'zod';
import { badRequest, conflict, HttpError, unauthorized } from '../http/errors.js';
import { parseInput } from '../http/validation.js';
import type { PasswordRouteLimit } from '../config.js';
import { nowIso, type Database } from '../db/database.js';
import { normaliseEmail, UserStore } from '../users/users.js';
import {
  hashPassword,
  passwordProblem,
  spendPasswordCheckTime,
  verifyPassword,
} from './passwords.js';
import { sessionNotValid, signedInUser, type Sessions } from './sessions.js';

const emailPattern = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

const email = z
  .string({ required_error: 'Email is required.' })
  .trim()
  .max(254, 'Email must be at most 254 characters.')
  .regex(emailPattern, 'Enter a valid email address.');
const password = z.string({ required_error: 'Password is required.' });
const displayName = z
  .string({ required_error: 'Display name is required.' })
  .trim()
  .min(1, 'Display name is required.')
  .max(100, 'Display name must be at most 100 characters.');

const registerBody = z.object({ email, password, displayName });
const loginBody = z.object({ email: z.string({ required_error: 'Email is required.' }), password });
const refreshBody = z.object({
  refreshToken: z.string({ required_error: 'refreshToken is required.' }).min(1),
});
const logoutBody = z.object({ refreshToken: z.string().optional() });
const changePasswordBody = z.object({
  currentPassword: z.string({ required_error: 'Current password is required.' }),
  newPassword: z.string({ required_error: 'New password is required.' }),
});

export function requireAcceptablePassword(candidate: string): void {
  const problem = passwordProblem(candidate);
  if (problem !== null) throw badRequest(problem);
}

const tooManyAttempts = (description: string) =>
  new HttpError(429, 'Too many attempts', description);

const signInLimit = {
  max: 10,
  timeWindow: '1 minute',
  // Counted per address and account so one client cannot lock out everybody else on the machine.
  keyGenerator: (request: FastifyRequest) => {
    const body = request.body as { email?: unknown } | undefined;
    const account = typeof body?.email === 'string' ? normaliseEmail(body.email) : '';
    return `${request.ip}|${account}`;
  },
  errorResponseBuilder: () =>
    tooManyAttempts('Too many sign-in attempts. Please wait a minute and try again.'),
};

/**
 * Each call of a password route costs a password hash: one address may only ask for so many,
 * whichever accounts it names. The count starts again after the window. A hook of its own, as
 * the plugin's route hooks let only one limit run per request.
 */
function perAddressLimit(app: FastifyInstance, limit: PasswordRouteLimit) {
  const count = app.createRateLimit({
    max: limit.max,
    timeWindow: limit.windowMs,
    keyGenerator: (request) => `${request.routeOptions.url ?? ''}|${request.ip}`,
  });
  return async (request: FastifyRequest): Promise<void> => {
    const outcome = await count(request);
    if (!outcome.isAllowed && outcome.isExceeded) {
      throw tooManyAttempts(
        'Too many attempts from this address. Please wait a minute and try again.',
      );
    }
  };
}

export interface AuthRouteSettings {
  passwordRouteLimit: PasswordRouteLimit;
  /** Whether the next account registered, looked up in `users`, becomes the first administrator. */
  firstAccountBecomesAdmin: (users: UserStore) => Promise<boolean>;
}

export function registerAuthRoutes(
  app: FastifyInstance,
  db: Database,
  sessions: Sessions,
  settings: AuthRouteSettings,
): void {
  const users = new UserStore(db);

  app.get('/api/auth/registration', async () => ({
    firstAccountBecomesAdmin: await settings.firstAccountBecomesAdmin(users),
  }));

  app.post(
    '/api/auth/register',
    { preHandler: perAddressLimit(app, settings.passwordRouteLimit) },
    async (request, reply) => {
      const body = parseInput(registerBody, request.body);
      requireAcceptablePassword(body.password);
      const emailTaken = () => conflict('An account with this email already exists.');
      if ((await users.findByEmail(body.email)) !== undefined) throw emailTaken();
      const passwordHash = await hashPassword(body.password);
      // Decided after the hash, under one lock with the insert: two registrations, on any process,
      // cannot both see an install without an administrator or both take one email.
      const user = await db.transaction(async (tx) => {
        await tx.lock('registration');
        const accounts = new UserStore(tx);
        if ((await accounts.findByEmail(body.email)) !== undefined) throw emailTaken();
        const created = await accounts.create({
          email: body.email,
          displayName: body.displayName,
          passwordHash,
          role: (await settings.firstAccountBecomesAdmin(accounts)) ? 'Admin' : 'Member',
        });
        return accounts.update(created.id, { last_login_at: nowIso() });
      });
      return reply.status(201).send(await sessions.start(user));
    },
  );

  app.post(
    '/api/auth/login',
    {
      config: { rateLimit: signInLimit },
      preHandler: perAddressLimit(app, settings.passwordRouteLimit),
    },
    async (request) => {
      const body = parseInput(loginBody, request.body);
      const user = await users.findByEmail(body.email);
      if (user === undefined) {
        await spendPasswordCheckTime(body.password);
        throw unauthorized('Invalid email or password.');
      }
      if (!(await verifyPassword(body.password, user.password_hash))) {
        throw unauthorized('Invalid email or password.');
      }
      if (user.is_active !== 1) {
        throw new HttpError(
          403,
          'Account deactivated',
          'This account has been deactivated. Contact an administrator.',
        );
      }
      return sessions.start(await users.update(user.id, { last_login_at: nowIso() }));
    },
  );

  app.post('/api/auth/refresh', (request) => {
    const body = parseInput(refreshBody, request.body);
    return sessions.refresh(body.refreshToken);
  });

  app.post('/api/auth/logout', async (request, reply) => {
    const body = parseInput(logoutBody, request.body);
    const user = await sessions.optionalUser(request);
    if (body.refreshToken !== undefined) {
      await sessions.revokeFamilyOf(body.refreshToken, user?.id ?? null);
    } else {
      // Signing out from the app means signing out everywhere: it sends only its access token.
      // Without an accepted one there is nobody to sign out, and a 204 would claim otherwise.
      if (user === null) throw sessionNotValid();
      await sessions.revokeAll(user.id);
    }
    return reply.status(204).send();
  });

  app.post(
    '/api/auth/change-password',
    { preHandler: [perAddressLimit(app, settings.passwordRouteLimit), sessions.requireUser] },
    async (request, reply) => {
      const body = parseInput(changePasswordBody, request.body);
      const user = signedInUser(request);
      if (!(await verifyPassword(body.currentPassword, user.password_hash))) {
        throw badRequest('Current password is incorrect.');
      }
      requireAcceptablePassword(body.newPassword);
      await users.update(user.id, { password_hash: await hashPassword(body.newPassword) });
      await sessions.revokeAll(user.id);
      return reply.status(204).send();
    },
  );
}
