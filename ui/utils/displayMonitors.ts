/** A monitor as the host lists it; width and height in physical pixels. */
export interface DisplayMonitor {
  name: string
  width: number
  height: number
  scaleFactor: number
  isPrimary: boolean
}

export interface ScreenFacts {
  width?: number
  height?: number
  devicePixelRatio?: number
}

const positiveOr = (value: number | undefined, fallback: number): number =>
  typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : fallback

/** The one entry shown until (or unless) the real monitors are known. */
export function fallbackMonitor(screen: ScreenFacts): DisplayMonitor {
  return {
    name: 'Primary Display',
    width: positiveOr(screen.width, 1920),
    height: positiveOr(screen.height, 1080),
    scaleFactor: positiveOr(screen.devicePixelRatio, 1),
    isPrimary: true,
  }
}

/** A monitor as the shell's window interface describes it. */
export interface ShellMonitor {
  name?: string | null
  width: number
  height: number
  scaleFactor: number
}

/** The window interface does not say which monitor is primary: the first counts as it. */
export function monitorsFromShell(monitors: readonly ShellMonitor[]): DisplayMonitor[] {
  return monitors.map((monitor, index) => ({
    name: monitor.name || `Monitor ${index + 1}`,
    width: monitor.width,
    height: monitor.height,
    scaleFactor: monitor.scaleFactor,
    isPrimary: index === 0,
  }))
}

/**
 * The selection after a new list arrives. An out-of-range selection falls back to the first
 * monitor; with several monitors a selection of the first moves to one that is not the
 * operator's own screen: the first that is not primary when the primary is known (it may
 * be listed second), otherwise the second.
 */
export function preselectedMonitorIndex(
  monitors: readonly DisplayMonitor[],
  selected: number,
): number {
  const kept = selected >= 0 && selected < monitors.length ? selected : 0
  if (monitors.length < 2 || kept !== 0) return kept
  const primaryKnown = monitors.filter((monitor) => monitor.isPrimary).length === 1
  return primaryKnown ? monitors.findIndex((monitor) => !monitor.isPrimary) : 1
}

/**
 * The stage display's monitor after a new list: the one chosen before while it is still there;
 * else a monitor the audience's display does not use and that is not the operator's own;
 * else the operator's own screen, the platform's view beside the controls.
 */
export function stageMonitorIndex(
  monitors: readonly DisplayMonitor[],
  audience: number,
  chosen: number | null,
): number {
  if (chosen !== null && chosen >= 0 && chosen < monitors.length) return chosen
  const free = monitors.findIndex((monitor, index) => index !== audience && !monitor.isPrimary)
  if (free !== -1) return free
  return Math.max(
    monitors.findIndex((monitor) => monitor.isPrimary),
    0,
  )
}
