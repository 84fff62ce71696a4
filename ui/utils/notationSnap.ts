/** Where a dragged block lands: percentages of the stage, snapped to edges and centres. */

export const DRAG_THRESHOLD_PX = 4
export const SNAP_DISTANCE = 1.15

export interface Box {
  x: number
  y: number
  width: number
  height: number
}

export interface SnapGuides {
  vertical: number[]
  horizontal: number[]
}

export interface DragResult {
  x: number
  y: number
  guides: SnapGuides
}

interface Span {
  start: number
  size: number
}

interface AxisSnap {
  value: number
  guide: number | null
}

const clampTo = (value: number, high: number) => Math.min(Math.max(value, 0), Math.max(0, high))

/** Candidate positions on one axis, each with the guide drawn when it wins. */
function candidates(size: number, others: readonly Span[]): [number, number][] {
  const stage: [number, number][] = [
    [0, 0],
    [50 - size / 2, 50],
    [100 - size, 100],
  ]
  const fromOthers = others.flatMap(({ start, size: otherSize }): [number, number][] => [
    [start, start],
    [start + otherSize / 2 - size / 2, start + otherSize / 2],
    [start + otherSize - size, start + otherSize],
  ])
  return [...stage, ...fromOthers]
}

export function snapAxis(proposed: number, size: number, others: readonly Span[]): AxisSnap {
  const limit = 100 - size
  const value = clampTo(proposed, limit)
  let best: { position: number; guide: number; distance: number } | null = null
  for (const [position, guide] of candidates(size, others)) {
    const clamped = clampTo(position, limit)
    const distance = Math.abs(clamped - value)
    if (best === null || distance < best.distance) best = { position: clamped, guide, distance }
  }
  if (best === null || best.distance > SNAP_DISTANCE) return { value, guide: null }
  return { value: best.position, guide: clampTo(best.guide, 100) }
}

/** True once the pointer is at least the threshold away from where it was pressed. */
export function passedThreshold(dx: number, dy: number): boolean {
  return Math.hypot(dx, dy) >= DRAG_THRESHOLD_PX
}

/**
 * The block's new position for an offset in percent of the stage; without snapping it is
 * only kept on the stage and no guides show.
 */
export function dragPosition(
  start: Box,
  offset: { dx: number; dy: number },
  others: readonly Box[],
  snapping: boolean,
): DragResult {
  const proposedX = start.x + offset.dx
  const proposedY = start.y + offset.dy
  if (!snapping) {
    return {
      x: clampTo(proposedX, 100 - start.width),
      y: clampTo(proposedY, 100 - start.height),
      guides: { vertical: [], horizontal: [] },
    }
  }
  const x = snapAxis(
    proposedX,
    start.width,
    others.map((box) => ({ start: box.x, size: box.width })),
  )
  const y = snapAxis(
    proposedY,
    start.height,
    others.map((box) => ({ start: box.y, size: box.height })),
  )
  return {
    x: x.value,
    y: y.value,
    guides: {
      vertical: x.guide === null ? [] : [x.guide],
      horizontal: y.guide === null ? [] : [y.guide],
    },
  }
}
