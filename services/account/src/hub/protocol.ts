/** Framing and message shapes of the SignalR JSON hub protocol, version 1. */
export const recordSeparator = '\u001e';

export const MessageType = {
  Invocation: 1,
  StreamItem: 2,
  Completion: 3,
  StreamInvocation: 4,
  CancelInvocation: 5,
  Ping: 6,
  Close: 7,
} as const;

export interface InvocationMessage {
  type: typeof MessageType.Invocation;
  invocationId?: string;
  target: string;
  arguments: unknown[];
}

export type HubMessage =
  | InvocationMessage
  | { type: typeof MessageType.StreamInvocation; invocationId: string; target: string }
  | {
      type:
        | typeof MessageType.Ping
        | typeof MessageType.Close
        | typeof MessageType.CancelInvocation
        | typeof MessageType.StreamItem;
    };

export const frame = (message: object): string => JSON.stringify(message) + recordSeparator;

/**
 * Collects text until record separators arrive. Each piece is scanned once, so a record sent in
 * many small frames costs no more than one sent whole; the unfinished tail is capped, so a client
 * that never ends a record cannot fill the service's memory.
 */
export class RecordBuffer {
  private pending: string[] = [];
  private pendingBytes = 0;

  constructor(private readonly maxPendingBytes: number) {}

  /** The records completed by `text`, or null once the unfinished tail passes the limit. */
  push(text: string): string[] | null {
    const parts = text.split(recordSeparator);
    const tail = parts.pop() ?? '';
    const records: string[] = [];
    if (parts.length > 0) {
      parts[0] = this.pending.join('') + (parts[0] ?? '');
      this.pending = [];
      this.pendingBytes = 0;
      records.push(...parts.filter((part) => part !== ''));
    }
    if (tail !== '') {
      this.pending.push(tail);
      this.pendingBytes += Buffer.byteLength(tail);
    }
    return this.pendingBytes > this.maxPendingBytes ? null : records;
  }
}

export function parseMessage(record: string): HubMessage | null {
  try {
    const value = JSON.parse(record) as unknown;
    if (typeof value !== 'object' || value === null || !('type' in value)) return null;
    const message = value as HubMessage;
    if (message.type === MessageType.Invocation) {
      const invocation = message as Partial<InvocationMessage>;
      if (typeof invocation.target !== 'string' || !Array.isArray(invocation.arguments))
        return null;
    }
    return message;
  } catch {
    return null;
  }
}

export const completion = (
  invocationId: string,
  outcome: { result: unknown } | { error: string },
) => frame({ type: MessageType.Completion, invocationId, ...outcome });

export const invocation = (target: string, argument: object) =>
  frame({ type: MessageType.Invocation, target, arguments: [argument] });

export const ping = frame({ type: MessageType.Ping });

export const close = (error: string | undefined, allowReconnect: boolean) =>
  frame({ type: MessageType.Close, ...(error === undefined ? {} : { error }), allowReconnect });
