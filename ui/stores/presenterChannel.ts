/** The names and the broadcast channel that carry a presentation to the display window. */

export const DISPLAY_CHANNEL_NAME = 'kovalin:presenter-display'
export const DISPLAY_STATE_EVENT = 'kovalin:presenter-display-state'
export const DISPLAY_READY_EVENT = 'kovalin:presenter-display-ready'
export const DISPLAY_CLOSED_EVENT = 'kovalin:presenter-display-closed'
export const DISPLAY_WINDOW_LABEL = 'presenter'
export const DISPLAY_WINDOW_URL = '/#/presenter-display'

export const READY_NOTICE = { type: 'ready' } as const
export const CLOSED_NOTICE = { type: 'closed' } as const

export interface DisplayChannel {
  post(message: unknown): void
  close(): void
}

const silentChannel: DisplayChannel = { post: () => undefined, close: () => undefined }

/**
 * Opens this document's end of the channel. Where the document has no BroadcastChannel the
 * channel stays silent: the shell events still carry everything inside the desktop shell.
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
        // A closed or failing channel loses this message; the next publish repeats the state.
      }
    },
    close: () => channel.close(),
  }
}
