import type { RawData, WebSocket } from 'ws';
import * as protocol from './protocol.js';

export interface HubUser {
  id: string;
  displayName: string;
}

/** Answers the invocation itself; never rejects. */
export type InvocationHandler = (
  connection: HubConnection,
  message: protocol.InvocationMessage,
) => Promise<void>;

/** One client: handshake first, then framed messages; remembers the plan groups it joined. */
export class HubConnection {
  readonly groups = new Set<string>();
  lastMessageAt = Date.now();
  private handshakeDone = false;
  private readonly buffer: protocol.RecordBuffer;
  /** Invocations run one after another, so a join is done before the next message is sent. */
  private invocations: Promise<void> = Promise.resolve();

  constructor(
    readonly id: string,
    readonly user: HubUser,
    private readonly socket: WebSocket,
    private readonly onInvocation: InvocationHandler,
    maxRecordBytes: number,
  ) {
    this.buffer = new protocol.RecordBuffer(maxRecordBytes);
    socket.on('message', (data) => {
      this.receive(rawText(data));
    });
  }

  /** Messages other than the handshake answer may only follow a completed handshake. */
  get isReady(): boolean {
    return this.handshakeDone;
  }

  send(text: string): void {
    if (this.socket.readyState === this.socket.OPEN) this.socket.send(text);
  }

  /** Tells the client why it is being dropped, then closes the socket. */
  close(error: string | undefined, allowReconnect: boolean): void {
    this.send(protocol.close(error, allowReconnect));
    this.socket.close(1000);
  }

  onClosed(listener: () => void): void {
    this.socket.on('close', listener);
  }

  private receive(text: string): void {
    const records = this.buffer.push(text);
    if (records === null) {
      this.close('The hub received a message larger than it accepts.', false);
      return;
    }
    // Only whole messages count as signs of life: a trickle of unfinished text does not.
    if (records.length > 0) this.lastMessageAt = Date.now();
    for (const record of records) {
      if (!this.handshakeDone) this.handshake(record);
      else this.dispatch(record);
    }
  }

  private handshake(record: string): void {
    const request = safeJson(record) as { protocol?: unknown; version?: unknown } | null;
    if (request?.protocol !== 'json' || request.version !== 1) {
      this.send(protocol.frame({ error: 'Only the json protocol, version 1, is supported.' }));
      this.socket.close(1002);
      return;
    }
    this.handshakeDone = true;
    this.send(protocol.frame({}));
  }

  private dispatch(record: string): void {
    const message = protocol.parseMessage(record);
    if (message === null) {
      this.close('The hub received a message it could not read.', false);
      return;
    }
    switch (message.type) {
      case protocol.MessageType.Invocation:
        this.invocations = this.invocations.then(() => this.onInvocation(this, message));
        break;
      case protocol.MessageType.StreamInvocation:
        this.send(
          protocol.completion(message.invocationId, { error: 'Streaming is not supported.' }),
        );
        break;
      case protocol.MessageType.Close:
        this.socket.close(1000);
        break;
      default:
        // Pings only refresh lastMessageAt; stream items and cancellations have nothing to act on.
        break;
    }
  }
}

function safeJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

function rawText(data: RawData): string {
  if (Array.isArray(data)) return Buffer.concat(data).toString('utf8');
  if (Buffer.isBuffer(data)) return data.toString('utf8');
  return Buffer.from(new Uint8Array(data)).toString('utf8');
}
