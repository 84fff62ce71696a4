import type { AddressInfo } from 'node:net';
import type { FastifyInstance } from 'fastify';
import { buildApp } from './app.js';
import { ConfigError, earlierDataNotice, loadConfig } from './config.js';

function listeningUrl(app: FastifyInstance): string {
  const address = app.server.address() as AddressInfo;
  const host = address.family === 'IPv6' ? `[${address.address}]` : address.address;
  return `http://${host}:${address.port}`;
}

function stopOnSignals(app: FastifyInstance): void {
  const stop = () => {
    app.close().then(
      () => process.exit(0),
      () => process.exit(1),
    );
  };
  process.once('SIGINT', stop);
  process.once('SIGTERM', stop);
}

async function main(): Promise<void> {
  const config = loadConfig();
  const notice = earlierDataNotice(process.env, config);
  if (notice !== null) console.error(notice);
  const app = await buildApp(config);
  await app.listen({ host: config.host, port: config.port });
  // Whoever waits for the listening line may stop the service at once: be ready to stop cleanly first.
  stopOnSignals(app);
  console.log(`Kovalin account service listening on ${listeningUrl(app)}`);
}

main().catch((error: unknown) => {
  const message =
    error instanceof ConfigError || error instanceof Error ? error.message : String(error);
  console.error(`Kovalin account service could not start: ${message}`);
  process.exit(1);
});
