import { randomBytes, randomUUID } from 'node:crypto';
import type { IncomingMessage } from 'node:http';
import type { Duplex } from 'node:stream';
import { WebSocketServer } from 'ws';
import { z } from 'zod';
import type { Database } from '../db/database.js';
import type { Sessions } from '../auth/sessions.js';
import { isAllowedOrigin } from '../http/cors.js';
import { isPlanMember, PlanStore } from '../plans/plans.js';
import { HubConnection } from './connection.js';
import * as protocol from './protocol.js';
import type { HubRelay, RelayedMessage } from './relay.js';

export const hubPath = '/hubs/collaboration';
const keepAliveMs = 15_000;
const clientTimeoutMs = 30_000;
const negotiationLifetimeMs = 60_000;
const maxMessageBytes = 64 * 1024;

class HubError extends Error {}

type Method = (connection: HubConnection, args: unknown[]) => Promise<void> | void;

const planId = z.string().min(1).max(100);
const argumentShapes = {
  JoinPlan: z.tuple([planId]),
  LeavePlan: z.tuple([planId]),
  BroadcastProgress: z.tuple([planId, z.unknown()]),
  BroadcastAnnotation: z.tuple([planId, z.unknown(), z.unknown()]),
  PushPresenterVerse: z.tuple([planId, z.string().max(200)]),
};

function parseArguments<K extends keyof typeof argumentShapes>(
  method: K,
  args: unknown[],
): z.infer<(typeof argumentShapes)[K]> {
  const result = argumentShapes[method].safeParse(args);
  if (!result.success) throw new HubError(`Invalid arguments for ${method}.`);
  return result.data;
}

/** The realtime hub: one group per reading plan, open only to that plan's owner and participants. */
export class CollaborationHub {
  private readonly sockets = new WebSocketServer({ noServer: true, maxPayload: maxMessageBytes });
  private readonly connections = new Map<string, HubConnection>();
  private readonly groups = new Map<string, Set<HubConnection>>();
  private readonly negotiated = new Map<
    string,
    { userId: string; connectionId: string; expiresAt: number }
  >();
  private readonly plans: PlanStore;
  private readonly keepAlive: NodeJS.Timeout;
  private closing = false;

  private readonly methods: Record<string, Method> = {
    JoinPlan: (connection, args) => {
      const [id] = parseArguments('JoinPlan', args);
      return this.join(connection, id);
    },
    LeavePlan: (connection, args) => {
      const [id] = parseArguments('LeavePlan', args);
      this.leave(connection, id);
    },
    BroadcastProgress: (connection, args) => {
      const [id, progress] = parseArguments('BroadcastProgress', args);
      this.toOthers(connection, id, 'ProgressUpdated', { progress });
    },
    BroadcastAnnotation: (connection, args) => {
      const [id, verseRef, annotation] = parseArguments('BroadcastAnnotation', args);
      this.toOthers(connection, id, 'AnnotationReceived', { verseRef, annotation });
    },
    PushPresenterVerse: (connection, args) => {
      const [id, verseRef] = parseArguments('PushPresenterVerse', args);
      this.toOthers(connection, id, 'PresenterVerseChanged', { verseRef });
    },
  };

  /** With a relay, group messages and ended sessions also reach the other service processes. */
  constructor(
    db: Database,
    private readonly sessions: Sessions,
    private readonly log: (error: unknown) => void,
    private readonly relay?: HubRelay,
  ) {
    this.plans = new PlanStore(db);
    this.keepAlive = setInterval(() => {
      this.pingAll();
    }, keepAliveMs);
    this.keepAlive.unref();
    sessions.onRevoked((userId) => {
      this.dropUser(userId);
      this.relayed({ kind: 'revoked', userId });
    });
    relay?.onMessage((message) => {
      switch (message.kind) {
        case 'group':
          this.deliver(message.planId, message.text);
          break;
        case 'revoked':
          this.dropUser(message.userId);
          break;
        case 'departed':
          this.dropFromPlan(message.planId, message.userId);
          break;
      }
    });
  }

  /** Someone left a plan or was removed from it: their connections stop hearing its group. */
  departed(planId: string, userId: string): void {
    this.dropFromPlan(planId, userId);
    this.relayed({ kind: 'departed', planId, userId });
  }

  /** Answer of POST {hub}/negotiate: WebSockets only, with a token that the socket must present. */
  negotiate(userId: string) {
    this.forgetExpiredNegotiations();
    const connectionId = randomUUID();
    const connectionToken = randomBytes(24).toString('base64url');
    this.negotiated.set(connectionToken, {
      userId,
      connectionId,
      expiresAt: Date.now() + negotiationLifetimeMs,
    });
    return {
      negotiateVersion: 1,
      connectionId,
      connectionToken,
      availableTransports: [{ transport: 'WebSockets', transferFormats: ['Text', 'Binary'] }],
    };
  }

  /** Handles an HTTP upgrade for the hub path; refuses anything not signed in. */
  async upgrade(request: IncomingMessage, socket: Duplex, head: Buffer): Promise<void> {
    const url = new URL(request.url ?? '/', 'http://hub');
    const origin = request.headers.origin;
    if (this.closing) {
      refuse(socket, 503, 'Service Unavailable');
      return;
    }
    if (origin !== undefined && !isAllowedOrigin(origin)) {
      refuse(socket, 403, 'Forbidden');
      return;
    }
    const token = url.searchParams.get('access_token') ?? bearer(request.headers.authorization);
    const row = token === null ? null : await this.sessions.userForToken(token);
    if (row === null) {
      refuse(socket, 401, 'Unauthorized');
      return;
    }
    const connectionId = this.claimNegotiation(url.searchParams.get('id'), row.id);
    if (connectionId === null) {
      refuse(socket, 404, 'Not Found');
      return;
    }
    const user = { id: row.id, displayName: row.display_name };
    this.sockets.handleUpgrade(request, socket, head, (webSocket) => {
      this.accept(new HubConnection(connectionId, user, webSocket, this.invoke, maxMessageBytes));
    });
  }

  /**
   * Closes every connection and lets its client reconnect: to another process behind the same
   * address, or to this one once it is back.
   */
  shutdown(): void {
    this.closing = true;
    clearInterval(this.keepAlive);
    for (const connection of this.connections.values()) {
      connection.close('The server is shutting down.', true);
    }
    this.sockets.close();
  }

  private accept(connection: HubConnection): void {
    this.connections.set(connection.id, connection);
    connection.onClosed(() => {
      this.connections.delete(connection.id);
      for (const id of [...connection.groups]) this.leave(connection, id);
    });
  }

  private claimNegotiation(token: string | null, userId: string): string | null {
    // Clients that skip negotiation connect directly and get a fresh id.
    if (token === null) return randomUUID();
    const entry = this.negotiated.get(token);
    this.negotiated.delete(token);
    if (entry === undefined || entry.userId !== userId || entry.expiresAt < Date.now()) return null;
    return entry.connectionId;
  }

  private forgetExpiredNegotiations(): void {
    const now = Date.now();
    for (const [token, entry] of this.negotiated) {
      if (entry.expiresAt < now) this.negotiated.delete(token);
    }
  }

  private readonly invoke = async (
    connection: HubConnection,
    message: protocol.InvocationMessage,
  ): Promise<void> => {
    const reply = (outcome: { result: unknown } | { error: string }) => {
      if (message.invocationId !== undefined) {
        connection.send(protocol.completion(message.invocationId, outcome));
      }
    };
    const method = this.methods[message.target];
    if (method === undefined) {
      reply({ error: `Unknown hub method '${message.target}'.` });
      return;
    }
    try {
      await method(connection, message.arguments);
      reply({ result: null });
    } catch (error) {
      if (error instanceof HubError) {
        reply({ error: error.message });
        return;
      }
      // A fault of the service must not take the process down with it; the caller gets a plain answer.
      this.log(error);
      reply({ error: `An unexpected error occurred invoking '${message.target}' on the server.` });
    }
  };

  private async join(connection: HubConnection, planId: string): Promise<void> {
    const plan = await this.plans.find(planId);
    if (plan === undefined || !(await isPlanMember(this.plans, plan, connection.user.id))) {
      throw new HubError('Only members of this plan can join it.');
    }
    if (connection.groups.has(planId)) return;
    connection.groups.add(planId);
    const group = this.groups.get(planId) ?? new Set<HubConnection>();
    group.add(connection);
    this.groups.set(planId, group);
    this.toOthers(connection, planId, 'UserJoined', {});
  }

  private leave(connection: HubConnection, planId: string): void {
    if (!connection.groups.delete(planId)) return;
    const group = this.groups.get(planId);
    group?.delete(connection);
    if (group?.size === 0) this.groups.delete(planId);
    this.broadcast(planId, connection, 'UserLeft', {});
  }

  private toOthers(connection: HubConnection, planId: string, event: string, fields: object): void {
    if (!connection.groups.has(planId)) throw new HubError('Join the plan before sending to it.');
    this.broadcast(planId, connection, event, fields);
  }

  private broadcast(planId: string, sender: HubConnection, event: string, fields: object): void {
    const text = protocol.invocation(event, {
      planId,
      userId: sender.user.id,
      displayName: sender.user.displayName,
      ...fields,
    });
    this.deliver(planId, text, sender);
    this.relayed({ kind: 'group', planId, text });
  }

  /** Sends to the group's members connected to this process. */
  private deliver(planId: string, text: string, sender?: HubConnection): void {
    for (const member of this.groups.get(planId) ?? []) {
      if (member !== sender) member.send(text);
    }
  }

  private relayed(message: RelayedMessage): void {
    this.relay?.publish(message).catch(this.log);
  }

  private pingAll(): void {
    const silentSince = Date.now() - clientTimeoutMs;
    for (const connection of this.connections.values()) {
      if (connection.lastMessageAt < silentSince) {
        connection.close('The client sent nothing for 30 seconds.', true);
      } else if (connection.isReady) {
        connection.send(protocol.ping);
      }
    }
  }

  private dropFromPlan(planId: string, userId: string): void {
    for (const connection of [...(this.groups.get(planId) ?? [])]) {
      if (connection.user.id === userId) this.leave(connection, planId);
    }
  }

  private dropUser(userId: string): void {
    for (const connection of this.connections.values()) {
      if (connection.user.id === userId) {
        connection.close('Your session has ended. Please sign in again.', false);
      }
    }
  }
}

function bearer(header: string | undefined): string | null {
  const match = header === undefined ? null : /^Bearer\s+(.+)$/i.exec(header);
  return match?.[1] ?? null;
}

function refuse(socket: Duplex, status: number, reason: string): void {
  socket.end(`HTTP/1.1 ${status} ${reason}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
}
