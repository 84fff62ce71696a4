import { randomUUID } from 'node:crypto';
import pg from 'pg';
import type { Database } from '../db/database.js';
import type { HubRelay, RelayedMessage } from './relay.js';

const channel = 'kovalin_hub';
/** PostgreSQL refuses notifications of 8000 bytes or more; the envelope needs some room too. */
const largestInlineBytes = 7800;
const reconnectAfterMs = 1000;
const keepStoredMs = 60_000;

type Envelope = { origin: string; message: RelayedMessage } | { origin: string; ref: number };

/**
 * Hub messages between service processes through PostgreSQL's LISTEN/NOTIFY: no other server is
 * needed. A message too large for a notification is stored in a row and sent by its number.
 */
export class PostgresRelay implements HubRelay {
  private readonly origin = randomUUID();
  private readonly listeners: ((message: RelayedMessage) => void)[] = [];
  private listener: pg.Client | null = null;
  private closed = false;
  /** Notifications are handled in the order they came, stored ones included. */
  private receiving: Promise<void> = Promise.resolve();
  private readonly sweeper: NodeJS.Timeout;

  private constructor(
    private readonly connectionString: string,
    private readonly db: Database,
    private readonly log: (error: unknown) => void,
  ) {
    this.sweeper = setInterval(() => {
      db.run('DELETE FROM hub_messages WHERE created_at < ?', [Date.now() - keepStoredMs]).catch(
        log,
      );
    }, keepStoredMs);
    this.sweeper.unref();
  }

  static async start(
    connectionString: string,
    db: Database,
    log: (error: unknown) => void,
  ): Promise<PostgresRelay> {
    const relay = new PostgresRelay(connectionString, db, log);
    await relay.listen();
    return relay;
  }

  async publish(message: RelayedMessage): Promise<void> {
    const text = JSON.stringify(message);
    const envelope: Envelope =
      Buffer.byteLength(text) <= largestInlineBytes
        ? { origin: this.origin, message }
        : { origin: this.origin, ref: await this.store(text) };
    await this.db.run('SELECT pg_notify(?, ?)', [channel, JSON.stringify(envelope)]);
  }

  onMessage(listener: (message: RelayedMessage) => void): void {
    this.listeners.push(listener);
  }

  async close(): Promise<void> {
    this.closed = true;
    clearInterval(this.sweeper);
    await this.listener?.end();
  }

  private async listen(): Promise<void> {
    const client = new pg.Client({ connectionString: this.connectionString });
    client.on('notification', (notification) => {
      if (notification.payload === undefined) return;
      const payload = notification.payload;
      this.receiving = this.receiving.then(() => this.receive(payload)).catch(this.log);
    });
    // Messages sent while the connection is down are lost; clients' own state catches up on
    // their next request, as after any reconnect.
    client.on('error', (error) => {
      this.log(error);
      this.reconnectLater(client);
    });
    client.on('end', () => {
      this.reconnectLater(client);
    });
    await client.connect();
    await client.query(`LISTEN ${channel}`);
    this.listener = client;
  }

  private reconnectLater(client: pg.Client): void {
    if (this.closed || this.listener !== client) return;
    this.listener = null;
    client.removeAllListeners();
    client.end().catch(() => undefined);
    this.listenLater();
  }

  private listenLater(): void {
    setTimeout(() => {
      if (this.closed) return;
      this.listen().catch((error: unknown) => {
        this.log(error);
        this.listenLater();
      });
    }, reconnectAfterMs).unref();
  }

  private async receive(payload: string): Promise<void> {
    const envelope = JSON.parse(payload) as Envelope;
    if (envelope.origin === this.origin) return;
    const message = 'ref' in envelope ? await this.stored(envelope.ref) : envelope.message;
    if (message === undefined) return;
    for (const listener of this.listeners) listener(message);
  }

  private async store(text: string): Promise<number> {
    const row = await this.db.get<{ id: number }>(
      'INSERT INTO hub_messages (body, created_at) VALUES (?, ?) RETURNING id',
      [text, Date.now()],
    );
    if (row === undefined) throw new Error('the stored hub message got no number');
    return row.id;
  }

  /** A stored message, unless it was swept before this process got to it. */
  private async stored(id: number): Promise<RelayedMessage | undefined> {
    const row = await this.db.get<{ body: string }>('SELECT body FROM hub_messages WHERE id = ?', [
      id,
    ]);
    return row === undefined ? undefined : (JSON.parse(row.body) as RelayedMessage);
  }
}
