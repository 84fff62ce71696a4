import { describe, expect, it } from 'vitest'
import {
  clamp,
  placeContextMenu,
  placeDropdownMenu,
  placeNotificationPanel,
  placeTooltip,
  type AnchorRect,
} from '@/utils/placement'

const WINDOW = { width: 1280, height: 800 }

describe('clamp', () => {
  it.each([
    [5, 0, 10, 5],
    [-3, 0, 10, 0],
    [42, 0, 10, 10],
    // An empty range (hi below lo) pins to lo.
    [42, 12, 4, 12],
  ])('clamp(%d, %d, %d) is %d', (value, lo, hi, expected) => {
    expect(clamp(value, lo, hi)).toBe(expected)
  })
})

describe('context menu placement', () => {
  it.each([
    ['with room on both sides', { x: 300, y: 200 }, { x: 300, y: 200 }],
    ['100 px from the right edge', { x: 1180, y: 200 }, { x: 970, y: 200 }],
    ['100 px above the bottom edge', { x: 300, y: 700 }, { x: 300, y: 460 }],
    ['in the bottom-right corner', { x: 1270, y: 790 }, { x: 1060, y: 550 }],
    ['exactly 210 px from the right edge', { x: 1070, y: 200 }, { x: 1070, y: 200 }],
  ])('%s', (_case, pointer, expected) => {
    expect(placeContextMenu(pointer, WINDOW)).toEqual(expected)
  })

  it('never comes closer than 4 px to the top-left corner in a tiny window', () => {
    expect(placeContextMenu({ x: 100, y: 50 }, { width: 200, height: 150 })).toEqual({ x: 4, y: 4 })
  })
})

const rect = (left: number, top: number, size = 28): AnchorRect => ({
  left,
  top,
  right: left + size,
  bottom: top + size,
})

describe('notifications panel placement', () => {
  it('without an anchor sits at the top right', () => {
    expect(placeNotificationPanel(null, WINDOW)).toEqual({
      top: 52,
      right: 12,
      origin: 'top right',
    })
  })

  it("opens to the right of the expanded sidebar's bell", () => {
    expect(placeNotificationPanel(rect(150, 8), WINDOW)).toEqual({
      left: 186,
      top: 12,
      origin: 'top left',
    })
  })

  it('keeps a bell low in the left half from pushing the panel out of the window', () => {
    expect(placeNotificationPanel(rect(20, 700), WINDOW)).toMatchObject({ left: 56, top: 580 })
  })

  it("opens below a top bar's bell at the right edge, inside the window", () => {
    const bell = rect(1240, 12, 32)
    const placement = placeNotificationPanel(bell, WINDOW)
    expect(placement).toEqual({ left: 948, top: 52, origin: '308px top' })
    expect((placement.left ?? 0) + 320).toBeLessThanOrEqual(WINDOW.width - 12)
  })

  it('falls below when the panel would not fit beside an anchor in the left half', () => {
    const narrow = { width: 600, height: 800 }
    expect(placeNotificationPanel(rect(260, 10), narrow)).toMatchObject({ left: 12, top: 46 })
  })

  it('keeps the left margin when the window is narrower than the panel', () => {
    const tiny = { width: 300, height: 200 }
    expect(placeNotificationPanel(rect(250, 10), tiny)).toMatchObject({ left: 12, top: 12 })
  })
})

describe('tooltip placement', () => {
  const trigger: AnchorRect = { left: 100, top: 200, right: 140, bottom: 220 }
  it.each([
    ['top', { top: 194, left: 120, transform: 'translate(-50%, -100%)' }],
    ['bottom', { top: 226, left: 120, transform: 'translate(-50%, 0)' }],
    ['left', { top: 210, left: 94, transform: 'translate(-100%, -50%)' }],
    ['right', { top: 210, left: 146, transform: 'translate(0, -50%)' }],
  ] as const)('%s', (side, expected) => {
    expect(placeTooltip(trigger, side, 6)).toEqual(expected)
  })
})

describe('drop-down menu placement', () => {
  it.each([
    ['bottom-start', { top: 40, left: 10 }],
    ['bottom-end', { top: 40, right: 1000 - 110 }],
    ['top-start', { bottom: 800 - 20, left: 10 }],
    ['top-end', { bottom: 800 - 20, right: 1000 - 110 }],
  ] as const)('places a %s menu against the trigger in window coordinates', (placement, edges) => {
    const trigger = { top: 20, bottom: 40, left: 10, right: 110 }
    expect(placeDropdownMenu(trigger, placement, { width: 1000, height: 800 })).toEqual(edges)
  })
})
