import { createHmac } from 'node:crypto';
import fs from 'node:fs';
import http, { type IncomingHttpHeaders } from 'node:http';
import os from 'node:os';
import path from 'node:path';
import type { AddressInfo } from 'node:net';
import type { FastifyInstance } from 'fastify';
import { buildApp } from '../src/app.js';
import type { ServiceConfig } from '../src/config.js';
import { testServerUrl, throwAwayDatabase, type ThrowAwayDatabase } from './postgres.js';

export const adminCredentials = { email: 'admin@kovalin.test', password: 'Shepherd-23' };

export interface UserRecord {
  id: string;
  email: string;
  displayName: string;
  role: string;
  churchId: string | null;
  isEmailVerified: boolean;
  isActive: boolean;
  createdAt: string;
}

export interface Session {
  accessToken: string;
  refreshToken: string;
  user: UserRecord;
}

export interface Reply<T = unknown> {
  status: number;
  body: T;
  headers: IncomingHttpHeaders;
}

export interface CallOptions {
  token?: string;
  body?: unknown;
  headers?: Record<string, string>;
}

/** Settings of a test service: loopback, a fresh data folder, the seeded administrator. */
export function serviceConfig(overrides: Partial<ServiceConfig> = {}): ServiceConfig {
  return {
    host: '127.0.0.1',
    port: 0,
    dataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'kovalin-account-test-')),
    databaseUrl: undefined,
    trustedProxy: undefined,
    jwtSecret: undefined,
    adminSeed: adminCredentials,
    // Tests that need the first registered account to become the administrator say so.
    firstAccountAdmin: false,
    // Suites register many accounts from one address; the limit has tests of its own.
    passwordRouteLimit: { max: 1000, windowMs: 60_000 },
    bibleDbPath: undefined,
    songPackDir: undefined,
    songPackRepository: 'kovalin/song-packs',
    ...overrides,
  };
}

/** Requests to a running service as the app makes them, with accounts of its own. */
export abstract class ServiceClient {
  abstract get baseUrl(): string;

  /** One request on a fresh connection, so a restart never meets a stale pooled socket. */
  call<T = unknown>(method: string, urlPath: string, options: CallOptions = {}): Promise<Reply<T>> {
    const headers: Record<string, string> = { ...options.headers };
    if (options.token !== undefined) headers.authorization = `Bearer ${options.token}`;
    const payload = options.body === undefined ? undefined : JSON.stringify(options.body);
    if (payload !== undefined) headers['content-type'] = 'application/json';
    return new Promise((resolve, reject) => {
      const request = http.request(
        this.baseUrl + urlPath,
        { method, headers, agent: false },
        (response) => {
          const chunks: Buffer[] = [];
          response.on('data', (chunk: Buffer) => chunks.push(chunk));
          response.on('end', () => {
            const text = Buffer.concat(chunks).toString('utf8');
            resolve({
              status: response.statusCode ?? 0,
              body: (text === '' ? undefined : JSON.parse(text)) as T,
              headers: response.headers,
            });
          });
        },
      );
      request.on('error', reject);
      request.end(payload);
    });
  }

  /** Calls that must succeed; a failure shows the service's own error body. */
  async ok<T = unknown>(method: string, urlPath: string, options: CallOptions = {}): Promise<T> {
    const reply = await this.call<T>(method, urlPath, options);
    if (reply.status >= 400) {
      throw new Error(
        `${method} ${urlPath} answered ${reply.status}: ${JSON.stringify(reply.body)}`,
      );
    }
    return reply.body;
  }

  private counter = 0;

  async register(displayName = 'Member'): Promise<Session> {
    this.counter += 1;
    return this.ok<Session>('POST', '/api/auth/register', {
      body: {
        email: `${displayName.toLowerCase().replaceAll(' ', '.')}.${this.counter}@kovalin.test`,
        password: 'Grace-4-all',
        displayName,
      },
    });
  }

  loginAdmin(): Promise<Session> {
    return this.ok<Session>('POST', '/api/auth/login', { body: adminCredentials });
  }
}

/** A running service on a free loopback port with its own temporary data directory. */
export class TestService extends ServiceClient {
  private app: FastifyInstance | undefined;
  private port = 0;
  /** The one-line notices the service gave whoever runs it, in order. */
  readonly notices: string[] = [];

  private constructor(
    readonly config: ServiceConfig,
    private readonly database: ThrowAwayDatabase | undefined,
    private readonly clock: (() => Date) | undefined,
  ) {
    super();
  }

  /**
   * On a database of its own: one on the suite's PostgreSQL server when there is one, unless the
   * overrides name the database (undefined: the SQLite file).
   */
  static async start(
    overrides: Partial<ServiceConfig> = {},
    { clock }: { clock?: () => Date } = {},
  ): Promise<TestService> {
    const database =
      testServerUrl === undefined || 'databaseUrl' in overrides
        ? undefined
        : await throwAwayDatabase(testServerUrl);
    const service = new TestService(
      serviceConfig({ databaseUrl: database?.url, ...overrides }),
      database,
      clock,
    );
    await service.listen();
    return service;
  }

  get baseUrl(): string {
    return `http://127.0.0.1:${this.port}`;
  }

  /**
   * Stops and starts again on the same data directory, as after a service restart. The port is a
   * new free one unless the test needs clients to find the service where it was: then the port it
   * just released is taken again.
   */
  async restart({ samePort = false } = {}): Promise<void> {
    await this.app?.close();
    await this.listen(samePort ? this.port : 0);
  }

  /** Stops and drops its throw-away database, leaving the data directory for another service. */
  async close(): Promise<void> {
    await this.app?.close();
    await this.database?.drop();
  }

  async stop(): Promise<void> {
    await this.close();
    fs.rmSync(this.config.dataDir, { recursive: true, force: true });
  }

  /** An access token signed with the service's kept secret, carrying whatever claims a test needs. */
  signAccessToken(
    payload: Record<string, unknown>,
    header: Record<string, unknown> = { alg: 'HS256', typ: 'JWT' },
  ): string {
    const secret = Buffer.from(
      fs.readFileSync(path.join(this.config.dataDir, 'jwt-secret'), 'utf8'),
      'base64',
    );
    const body = [header, payload]
      .map((part) => Buffer.from(JSON.stringify(part)).toString('base64url'))
      .join('.');
    return `${body}.${createHmac('sha256', secret).update(body).digest('base64url')}`;
  }

  private async listen(port = 0): Promise<void> {
    this.app = await buildApp(this.config, {
      logLevel: 'silent',
      notify: (line) => this.notices.push(line),
      clock: this.clock,
    });
    await this.app.listen({ host: '127.0.0.1', port });
    this.port = (this.app.server.address() as AddressInfo).port;
  }
}

/** The error body every failure carries. */
export interface ErrorBody {
  title: string;
  description: string;
}

export function decodeJwtPayload(token: string): Record<string, unknown> {
  const payload = token.split('.')[1] ?? '';
  return JSON.parse(Buffer.from(payload, 'base64url').toString('utf8')) as Record<string, unknown>;
}
