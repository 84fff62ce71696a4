import type { DisplayMonitor } from '@/utils/displayMonitors'

/** A monitor as the host names it across hot-plugs: its listed name and physical size. */
export interface MonitorIdentity {
  name: string
  width: number
  height: number
}

/** How the host says a display window ended: closed, or lost with the monitor it was on. */
export type DisplayEnd = { type: 'closed' } | { type: 'disconnected'; monitor: MonitorIdentity }

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value)

const isSize = (value: unknown): value is number =>
  typeof value === 'number' && Number.isInteger(value) && value > 0

function readIdentity(value: unknown): MonitorIdentity | null {
  if (!isRecord(value)) return null
  const { name, width, height } = value
  if (typeof name !== 'string' || !isSize(width) || !isSize(height)) return null
  return { name, width, height }
}

/** Anything but a well-formed disconnect counts as a plain close. */
export function readDisplayEnd(payload: unknown): DisplayEnd {
  const monitor =
    isRecord(payload) && payload.type === 'disconnected' ? readIdentity(payload.monitor) : null
  return monitor ? { type: 'disconnected', monitor } : { type: 'closed' }
}

function readMonitor(value: unknown): DisplayMonitor | null {
  const identity = readIdentity(value)
  if (!identity || !isRecord(value)) return null
  const { scaleFactor, isPrimary } = value
  if (typeof scaleFactor !== 'number' || typeof isPrimary !== 'boolean') return null
  return { ...identity, scaleFactor, isPrimary }
}

/** The monitor list a monitors-changed event carries; null when it carries none that reads. */
export function readMonitorList(payload: unknown): DisplayMonitor[] | null {
  if (!Array.isArray(payload)) return null
  const monitors = payload.map(readMonitor)
  return monitors.every((monitor) => monitor !== null) ? monitors : null
}

/**
 * Where the lost monitor is in a new list: the same name and the same size, so another screen
 * plugged into the same port is not taken for it. -1 while it has not come back.
 */
export function returnedMonitorIndex(
  lost: MonitorIdentity,
  monitors: readonly DisplayMonitor[],
): number {
  return monitors.findIndex(
    (monitor) =>
      monitor.name === lost.name && monitor.width === lost.width && monitor.height === lost.height,
  )
}
