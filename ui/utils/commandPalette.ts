import type { Component } from 'vue'
import {
  BookOpenText,
  CalendarDays,
  Inbox,
  LayoutDashboard,
  Monitor,
  Settings,
  StickyNote,
  Users,
} from 'lucide-vue-next'

export interface PaletteEntry {
  id: string
  label: string
  icon: Component
  /** Route name to open. */
  route: string
  hint?: string
  action?: () => void
}

export const PALETTE_ENTRIES: readonly PaletteEntry[] = [
  { id: 'go-dashboard', label: 'Go to Dashboard', icon: LayoutDashboard, route: 'dashboard' },
  { id: 'go-bible', label: 'Open Bible', icon: BookOpenText, route: 'bible' },
  { id: 'go-plans', label: 'Reading Plans', icon: CalendarDays, route: 'plans' },
  { id: 'go-notes', label: 'Notations', icon: StickyNote, route: 'notes' },
  { id: 'go-presenter', label: 'Presenter', icon: Monitor, route: 'presenter' },
  { id: 'go-community', label: 'Community', icon: Users, route: 'community' },
  { id: 'go-inbox', label: 'Inbox', icon: Inbox, route: 'inbox' },
  { id: 'go-settings', label: 'Settings', icon: Settings, route: 'settings' },
]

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
