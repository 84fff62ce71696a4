import { postToHost } from './host'
import type { MonitorRecord, NoArgs } from './commands'

/** Sent to a window that watches its resizes, after each resize, minimise or restore. */
export const WINDOW_RESIZED_EVENT = 'kovalin:window-resized'
export interface WindowResizedPayload {
  minimized: boolean
}

/** Sent to every window when a monitor is plugged in or removed (payload null). */
export const MONITORS_CHANGED_EVENT = 'kovalin:monitors-changed'

/**
 * What a page may ask of its own window. The host acts on the window the page runs in and
 * refuses what that window may not do: the display window may not drag, close itself this
 * way or change full screen.
 */
export interface WindowOperations {
  isMinimized: { args: NoArgs; result: boolean }
  /** From now on this window receives `WINDOW_RESIZED_EVENT`. */
  watchResize: { args: NoArgs; result: null }
  unwatchResize: { args: NoArgs; result: null }
  monitors: { args: NoArgs; result: MonitorRecord[] }
  startDragging: { args: NoArgs; result: null }
  close: { args: NoArgs; result: null }
  setFullscreen: { args: { fullscreen: boolean }; result: null }
}

export type WindowOperationName = keyof WindowOperations
type OperationArgs<O extends WindowOperationName> = WindowOperations[O]['args']
type ArgsParameter<O extends WindowOperationName> =
  Record<string, never> extends OperationArgs<O>
    ? [args?: OperationArgs<O>]
    : [args: OperationArgs<O>]

/** Runs one operation on the calling window; rejects with a `ShellError` when refused. */
export async function windowOperation<O extends WindowOperationName>(
  op: O,
  ...[args]: ArgsParameter<O>
): Promise<WindowOperations[O]['result']> {
  return (await postToHost({
    ...(args ?? {}),
    kind: 'window',
    op,
  })) as WindowOperations[O]['result']
}
