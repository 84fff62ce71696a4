import type { Component } from 'vue'
import { SCREENS } from '@/router/screens'

export interface PaletteEntry {
  id: string
  label: string
  icon: Component
  /** Route name to open. */
  route: string
  hint?: string
  action?: () => void
}

/** One entry per screen that has one, in the screen registry's order. */
export const PALETTE_ENTRIES: readonly PaletteEntry[] = SCREENS.flatMap((screen) =>
  screen.palette ? [{ ...screen.palette, route: screen.name }] : [],
)

/**
 * Entries whose label or route name contains the trimmed query, ignoring case; all for an
 * empty query. The route name counts too, so "note" finds the Notations screen (route notes).
 */
export function filterPaletteEntries<T extends { label: string; route: string }>(
  entries: readonly T[],
  query: string,
): T[] {
  const needle = query.trim().toLowerCase()
  return entries.filter(
    (entry) =>
      entry.label.toLowerCase().includes(needle) || entry.route.toLowerCase().includes(needle),
  )
}

/** The next selected index for an arrow key, stopping at both ends of the list. */
export function stepSelection(index: number, direction: 1 | -1, count: number): number {
  if (count === 0) return 0
  return Math.min(Math.max(index + direction, 0), count - 1)
}
