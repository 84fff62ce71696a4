import type { Component } from 'vue'
import {
  BookOpen,
  CalendarDays,
  House,
  ListChecks,
  Monitor,
  ShieldCheck,
  StickyNote,
  Users,
} from 'lucide-vue-next'

export interface SidebarItem {
  label: string
  icon: Component
  /** Route name inside the app, or an outside address (opened in a new window). */
  route?: string
  href?: string
  badge?: number
}

export interface SidebarGroup {
  label: string
  items: SidebarItem[]
}

export interface SidebarNavigationInput {
  isAdmin: boolean
  activePlanCount: number
}

/** The sidebar's groups for this user; counts of zero show no badge. */
export function sidebarNavigation(input: SidebarNavigationInput): SidebarGroup[] {
  const groups: SidebarGroup[] = [
    {
      label: 'Study',
      items: [
        { label: 'Dashboard', icon: House, route: 'dashboard' },
        { label: 'Calendar', icon: CalendarDays, route: 'calendar' },
      ],
    },
    {
      label: 'Scripture',
      items: [
        { label: 'Bible', icon: BookOpen, route: 'bible' },
        {
          label: 'Plans',
          icon: ListChecks,
          route: 'plans',
          ...(input.activePlanCount > 0 ? { badge: input.activePlanCount } : {}),
        },
      ],
    },
    {
      label: 'Sunday',
      items: [
        { label: 'Notations', icon: StickyNote, route: 'notes' },
        { label: 'Presenter', icon: Monitor, route: 'presenter' },
        { label: 'Community', icon: Users, route: 'community' },
      ],
    },
  ]
  if (input.isAdmin) {
    groups.push({
      label: 'Admin',
      items: [{ label: 'Admin Panel', icon: ShieldCheck, route: 'admin' }],
    })
  }
  return groups
}

/** Active when the current route is the item's route or one of its parents is. */
export function isItemActive(itemRoute: string | undefined, matchedNames: readonly unknown[]) {
  return itemRoute !== undefined && matchedNames.includes(itemRoute)
}
