/** What one service process tells the others about its hub. */
export type RelayedMessage =
  | { kind: 'group'; planId: string; text: string }
  | { kind: 'revoked'; userId: string }
  | { kind: 'departed'; planId: string; userId: string };

/** Carries hub messages between service processes that share one database. */
export interface HubRelay {
  publish(message: RelayedMessage): Promise<void>;
  /** Messages other processes published. */
  onMessage(listener: (message: RelayedMessage) => void): void;
  close(): Promise<void>;
}
