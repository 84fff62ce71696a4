import displayWindow from '@/shell/displayWindow.json'

/**
 * The names that carry a presentation to the display windows (the audience's and the stage's),
 * and the broadcast channel they share.
 */

export const DISPLAY_CHANNEL_NAME = 'kovalin:presenter-display'
// Shared with the host, which opens the window at that address and announces its end.
export const DISPLAY_CLOSED_EVENT = displayWindow.closedEvent
export const DISPLAY_WINDOW_URL = `/#${displayWindow.route}`
export const STAGE_CLOSED_EVENT = displayWindow.stage.closedEvent
export const STAGE_WINDOW_URL = `/#${displayWindow.stage.route}`

export const READY_NOTICE = { type: 'ready' } as const

export interface DisplayChannel {
  post(message: unknown): void
  close(): void
}

const silentChannel: DisplayChannel = { post: () => undefined, close: () => undefined }

/**
 * Opens this document's end of the channel. Where the document has no BroadcastChannel the
 * channel stays silent, and a display in another window shows nothing.
 */
export function openDisplayChannel(onMessage: (message: unknown) => void): DisplayChannel {
  if (typeof BroadcastChannel === 'undefined') return silentChannel
  const channel = new BroadcastChannel(DISPLAY_CHANNEL_NAME)
  channel.onmessage = (event: MessageEvent<unknown>) => onMessage(event.data)
  return {
    post(message) {
      try {
        channel.postMessage(message)
      } catch {
        // A closed or failing channel loses this message; a display that misses a version asks again.
      }
    },
    close: () => channel.close(),
  }
}
