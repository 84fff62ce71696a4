import {
  invoke,
  isDesktopShell,
  listen,
  MONITORS_CHANGED_EVENT,
  windowOperation,
  WINDOW_RESIZED_EVENT,
  type UnlistenFn,
} from '@/shell'
import { ActionFailure } from '@/utils/actionFailure'
import type { DisplayMonitor, ShellMonitor } from '@/utils/displayMonitors'
import { DISPLAY_WINDOW_URL } from './presenterChannel'

/** Everything the presentation asks of the desktop host, in one place. */

export { isDesktopShell, MONITORS_CHANGED_EVENT }

export const openPresenterWindow = (monitorIndex: number) =>
  invoke('open_presenter_window', { url: DISPLAY_WINDOW_URL, monitorIndex })

export const closePresenterWindow = () => invoke('close_presenter_window')

export const openStageWindow = (monitorIndex: number) =>
  invoke('open_stage_window', { monitorIndex })

export const closeStageWindow = () => invoke('close_stage_window')

export const getDisplayMonitors = (): Promise<DisplayMonitor[]> => invoke('get_display_monitors')

/** The host says why a window operation failed; its text is what the operator reads. */
export function windowFailure(cause: unknown, fallback: string): ActionFailure {
  const text = cause instanceof Error && cause.message ? cause.message : fallback
  return new ActionFailure(text, cause)
}

/** Listens to a shell event; a listener that cannot be installed is no listener. */
export function listenQuietly(event: string, handler: (payload: unknown) => void): UnlistenFn {
  try {
    return listen(event, handler)
  } catch {
    return () => undefined
  }
}

export const shellMonitors = (): Promise<ShellMonitor[]> => windowOperation('monitors')

/**
 * Calls `onMinimised` whenever this window is found minimised after a resize notice.
 * Resolves once the host sends the notices; the returned function stops them.
 */
export async function watchMinimised(onMinimised: () => void): Promise<UnlistenFn> {
  const stopListening = listenQuietly(WINDOW_RESIZED_EVENT, () => {
    windowOperation('isMinimized')
      .then((minimised) => {
        if (minimised) onMinimised()
      })
      .catch(() => undefined)
  })
  try {
    await windowOperation('watchResize')
  } catch (error) {
    stopListening()
    throw error
  }
  return () => {
    stopListening()
    windowOperation('unwatchResize').catch(() => undefined)
  }
}
