import { dispatchChannel } from './channel'
import { dispatchEvent } from './events'

export { Channel } from './channel'
export { emit, listen, unlisten, isValidEventName } from './events'
export type { EventHandler, UnlistenFn } from './events'
export { currentWindowLabel, isDesktopShell, markFirstScreen, ShellError } from './host'
export { invoke } from './invoke'
export { windowOperation, WINDOW_RESIZED_EVENT, MONITORS_CHANGED_EVENT } from './window'
export type { WindowOperations, WindowOperationName, WindowResizedPayload } from './window'
export * from './commands'

declare global {
  interface Window {
    __kovalinShell?: {
      dispatchEvent: (name: string, payload: unknown) => void
      dispatchChannel: (channelId: number, message: unknown) => void
    }
  }
}

// The host delivers events and channel messages by calling into this object.
if (typeof window !== 'undefined') {
  window.__kovalinShell = { dispatchEvent, dispatchChannel }
}
