type ChannelCallback<T> = (message: T) => void

const openChannels = new Map<number, ChannelCallback<unknown>>()
let lastChannelId = 0

/**
 * A stream of messages from the host for one command call (for example install progress).
 * Passed as a command argument it travels as `{ "__kovalinChannel": id }`.
 */
export class Channel<T = unknown> {
  readonly id: number

  constructor(onMessage: ChannelCallback<T>) {
    lastChannelId += 1
    this.id = lastChannelId
    openChannels.set(this.id, onMessage as ChannelCallback<unknown>)
  }

  /** Stops delivery; messages the host sends later are dropped. */
  close(): void {
    openChannels.delete(this.id)
  }

  toJSON(): { __kovalinChannel: number } {
    return { __kovalinChannel: this.id }
  }
}

/** Called by the host for every channel message, in order. */
export function dispatchChannel(channelId: number, message: unknown): void {
  const callback = openChannels.get(channelId)
  if (!callback) return
  try {
    callback(message)
  } catch (error) {
    console.error(`Channel ${channelId} handler failed:`, error)
  }
}
