import cors from '@fastify/cors';
import rateLimit from '@fastify/rate-limit';
import Fastify, { type FastifyInstance } from 'fastify';
import type { ServiceConfig } from './config.js';
import { prepareDataDir } from './db/database.js';
import { openDatabase } from './db/open.js';
import { badRequest } from './http/errors.js';
import { installErrorHandling } from './http/errors.js';
import { isAllowedOrigin } from './http/cors.js';
import { AccessTokens, loadJwtSecret } from './auth/accessTokens.js';
import { RefreshTokens } from './auth/refreshTokens.js';
import { Sessions } from './auth/sessions.js';
import { registerAuthRoutes } from './auth/routes.js';
import { ensureFirstAdmin, firstAccountBecomesAdmin } from './auth/firstAdmin.js';
import { UserStore } from './users/users.js';
import { registerUserRoutes } from './users/routes.js';
import { registerAdminRoutes } from './admin/routes.js';
import { registerNoteRoutes } from './notes/routes.js';
import { registerPlanRoutes } from './plans/routes.js';
import { registerChurchRoutes } from './churches/routes.js';
import { registerCommunityRoutes } from './community/routes.js';
import { openBibleDatabase, openFixtureBible } from './bible/passages.js';
import { registerBibleRoutes } from './bible/routes.js';
import { CollaborationHub, hubPath } from './hub/hub.js';
import { readSongPackFolder } from './songpacks/folder.js';
import { registerSongPackRoutes } from './songpacks/routes.js';
import { identityKey } from './health/proof.js';
import { registerHealthRoutes } from './health/routes.js';
import { databaseRateLimits } from './http/rateLimitStore.js';
import { PostgresRelay } from './hub/postgresRelay.js';

// Large enough for a shared notation deck; the deck's own limit gives the clearer message.
const bodyLimitBytes = 4 * 1024 * 1024;

export interface BuildOptions {
  logLevel?: 'silent' | 'warn' | 'info';
  /** Where one-line notices for whoever runs the service go (standard error by default). */
  notify?: (line: string) => void;
  /** What "now" is for calendar answers (today's readings, invitation expiry); the real time by default. */
  clock?: () => Date;
}

const toStandardError = (line: string): void => {
  console.error(line);
};

/** JSON bodies; an empty body counts as none, as clients send for actions without input. */
function installJsonParser(app: FastifyInstance): void {
  app.removeContentTypeParser('application/json');
  app.addContentTypeParser('application/json', { parseAs: 'string' }, (_request, text, done) => {
    const source = typeof text === 'string' ? text : text.toString('utf8');
    if (source.trim() === '') {
      done(null, undefined);
      return;
    }
    try {
      done(null, JSON.parse(source) as unknown);
    } catch {
      done(badRequest('The request body is not valid JSON.'), undefined);
    }
  });
}

export async function buildApp(
  config: ServiceConfig,
  options: BuildOptions = {},
): Promise<FastifyInstance> {
  const notify = options.notify ?? toStandardError;
  prepareDataDir(config.dataDir);
  const accessTokens = new AccessTokens(loadJwtSecret(config.jwtSecret, config.dataDir));
  const serviceIdentity = identityKey(config.dataDir);
  const db = await openDatabase(config, (error) => {
    notify(`Kovalin account service: a database connection failed: ${error.message}`);
  });
  const users = new UserStore(db);
  const sessions = new Sessions(users, accessTokens, new RefreshTokens(db));
  const verses =
    config.bibleDbPath === undefined ? openFixtureBible() : openBibleDatabase(config.bibleDbPath);
  await ensureFirstAdmin(db, sessions, config.adminSeed, notify);

  const app = Fastify({
    logger: { level: options.logLevel ?? 'warn' },
    bodyLimit: bodyLimitBytes,
    // Behind a proxy, limits per address must count the clients' addresses, not the proxy's.
    trustProxy: config.trustedProxy ?? false,
  });
  app.decorateRequest('currentUser', null);
  installErrorHandling(app);
  installJsonParser(app);
  await app.register(cors, {
    origin: (origin, callback) => {
      callback(null, origin === undefined || isAllowedOrigin(origin));
    },
    credentials: true,
    methods: ['GET', 'POST', 'PUT', 'PATCH', 'DELETE', 'OPTIONS'],
  });
  const rateLimits = databaseRateLimits(db);
  await app.register(rateLimit, { global: false, hook: 'preHandler', store: rateLimits.Store });

  registerHealthRoutes(app, serviceIdentity, db);
  registerAuthRoutes(app, db, sessions, {
    passwordRouteLimit: config.passwordRouteLimit,
    firstAccountBecomesAdmin: (accounts) => firstAccountBecomesAdmin(config, accounts),
  });
  registerUserRoutes(app, users, sessions);
  registerAdminRoutes(app, db, sessions);
  registerNoteRoutes(app, db, sessions);
  const logHubFault = (error: unknown) => {
    app.log.error({ err: error }, 'hub fault');
  };
  const relay =
    config.databaseUrl === undefined
      ? undefined
      : await PostgresRelay.start(config.databaseUrl, db, logHubFault);
  const hub = new CollaborationHub(db, sessions, logHubFault, relay);
  const clock = options.clock ?? (() => new Date());
  registerPlanRoutes(app, db, sessions, {
    clock,
    membershipEnded: (planId, userId) => {
      hub.departed(planId, userId);
    },
  });
  registerChurchRoutes(app, db, sessions, clock);
  registerCommunityRoutes(app, db, sessions);
  registerBibleRoutes(app, verses);
  if (config.songPackDir !== undefined) {
    registerSongPackRoutes(app, config.songPackRepository, readSongPackFolder(config.songPackDir));
  }

  app.post(`${hubPath}/negotiate`, { preHandler: sessions.requireUser }, (request) =>
    hub.negotiate(request.currentUser?.id ?? ''),
  );
  app.server.on('upgrade', (request, socket, head) => {
    if (new URL(request.url ?? '/', 'http://hub').pathname !== hubPath) {
      socket.destroy();
      return;
    }
    hub.upgrade(request, socket, head).catch((error: unknown) => {
      app.log.error({ err: error }, 'hub upgrade failed');
      socket.destroy();
    });
  });

  app.addHook('preClose', (done) => {
    hub.shutdown();
    done();
  });
  app.addHook('onClose', async () => {
    rateLimits.stop();
    verses.close();
    await relay?.close();
    await db.close();
  });
  return app;
}
