/** Placement of floating panels inside the window; all values in CSS pixels. */

export interface Point {
  x: number
  y: number
}

export interface Viewport {
  width: number
  height: number
}

export interface AnchorRect {
  top: number
  left: number
  right: number
  bottom: number
}

/** Like Math.min(Math.max(v, lo), hi), except that `lo` wins when the range is empty. */
export function clamp(value: number, lo: number, hi: number): number {
  return Math.min(Math.max(value, lo), Math.max(lo, hi))
}

const CONTEXT_MENU_SHIFT_X = 210
const CONTEXT_MENU_SHIFT_Y = 240
const CONTEXT_MENU_MIN_OFFSET = 4

/** Opens at the pointer, shifted left or up when too little room remains before the edge. */
export function placeContextMenu(pointer: Point, viewport: Viewport): Point {
  let { x, y } = pointer
  if (viewport.width - x < CONTEXT_MENU_SHIFT_X) x -= CONTEXT_MENU_SHIFT_X
  if (viewport.height - y < CONTEXT_MENU_SHIFT_Y) y -= CONTEXT_MENU_SHIFT_Y
  return { x: Math.max(x, CONTEXT_MENU_MIN_OFFSET), y: Math.max(y, CONTEXT_MENU_MIN_OFFSET) }
}

export const NOTIFICATION_PANEL_WIDTH = 320
const PANEL_PLACEMENT_HEIGHT = 220
const PANEL_EDGE_MARGIN = 12
const PANEL_ANCHOR_GAP = 8
const PANEL_DEFAULT_TOP = 52

export interface PanelPlacement {
  top: number
  /** Set when the panel is placed from the left; otherwise `right` is set. */
  left?: number
  right?: number
  /** CSS transform-origin: where the panel appears to grow from. */
  origin: string
}

/**
 * Where the notifications panel opens: beside an anchor in the left half of the window
 * when it fits there, else below the anchor, always inside the window's margins.
 */
export function placeNotificationPanel(
  anchor: AnchorRect | null,
  viewport: Viewport,
): PanelPlacement {
  const { width: W, height: H } = viewport
  if (anchor === null) {
    return { top: PANEL_DEFAULT_TOP, right: PANEL_EDGE_MARGIN, origin: 'top right' }
  }
  const maxTop = H - PANEL_PLACEMENT_HEIGHT
  const besideRight = anchor.right + PANEL_ANCHOR_GAP + NOTIFICATION_PANEL_WIDTH
  if (anchor.left < W / 2 && besideRight <= W - PANEL_EDGE_MARGIN) {
    return {
      left: anchor.right + PANEL_ANCHOR_GAP,
      top: clamp(anchor.top, PANEL_EDGE_MARGIN, maxTop),
      origin: 'top left',
    }
  }
  const left = clamp(
    anchor.right - NOTIFICATION_PANEL_WIDTH,
    PANEL_EDGE_MARGIN,
    W - NOTIFICATION_PANEL_WIDTH - PANEL_EDGE_MARGIN,
  )
  const anchorCentre = (anchor.left + anchor.right) / 2
  return {
    left,
    top: clamp(anchor.bottom + PANEL_ANCHOR_GAP, PANEL_EDGE_MARGIN, maxTop),
    origin: `${anchorCentre - left}px top`,
  }
}

export type TooltipSide = 'top' | 'right' | 'bottom' | 'left'

export interface TooltipPlacement {
  top: number
  left: number
  /** Shifts the tooltip so that it is centred on the trigger's side. */
  transform: string
}

/** A tooltip `gap` pixels from the trigger on the chosen side, centred along that side. */
export function placeTooltip(
  trigger: AnchorRect,
  side: TooltipSide,
  gap: number,
): TooltipPlacement {
  const centreX = (trigger.left + trigger.right) / 2
  const centreY = (trigger.top + trigger.bottom) / 2
  switch (side) {
    case 'top':
      return { top: trigger.top - gap, left: centreX, transform: 'translate(-50%, -100%)' }
    case 'bottom':
      return { top: trigger.bottom + gap, left: centreX, transform: 'translate(-50%, 0)' }
    case 'left':
      return { top: centreY, left: trigger.left - gap, transform: 'translate(-100%, -50%)' }
    case 'right':
      return { top: centreY, left: trigger.right + gap, transform: 'translate(0, -50%)' }
  }
}

export type DropdownPlacement = 'bottom-start' | 'bottom-end' | 'top-start' | 'top-end'

/** Fixed-position edges of a drop-down menu; the gap to the trigger is the menu's margin. */
export interface DropdownPosition {
  top?: number
  bottom?: number
  left?: number
  right?: number
}

/**
 * Places a menu against its trigger in window coordinates, so that no clipping ancestor
 * (such as the collapsed sidebar) can cut it off: "bottom" opens below the trigger, "top"
 * above it; "start" lines up the left edges, "end" the right edges.
 */
export function placeDropdownMenu(
  trigger: AnchorRect,
  placement: DropdownPlacement,
  viewport: Viewport,
): DropdownPosition {
  const [side, align] = placement.split('-')
  return {
    ...(side === 'bottom' ? { top: trigger.bottom } : { bottom: viewport.height - trigger.top }),
    ...(align === 'start' ? { left: trigger.left } : { right: viewport.width - trigger.right }),
  }
}
