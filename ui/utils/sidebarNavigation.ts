import type { Component } from 'vue'
import { SCREENS, type Screen, type ScreenSidebarEntry } from '@/router/screens'

export interface SidebarItem {
  label: string
  icon: Component
  /** Route name inside the app, or an outside address (opened in a new window). */
  route?: string
  href?: string
  badge?: number
  /** The screen holds something live, such as a running presentation. */
  live?: boolean
}

export interface SidebarGroup {
  label: string
  items: SidebarItem[]
}

export interface SidebarNavigationInput {
  isAdmin: boolean
  activePlanCount: number
  presentationLive?: boolean
}

type SidebarScreen = Screen & { sidebar: ScreenSidebarEntry }

const hasSidebarEntry = (screen: Screen): screen is SidebarScreen => screen.sidebar !== undefined

function sidebarItem(screen: SidebarScreen, input: SidebarNavigationInput): SidebarItem {
  const { label, icon, badge, liveMark } = screen.sidebar
  const count = badge === 'activePlans' ? input.activePlanCount : 0
  const live = liveMark === 'presentation' && input.presentationLive === true
  return {
    label,
    icon,
    route: screen.name,
    ...(count > 0 ? { badge: count } : {}),
    ...(live ? { live } : {}),
  }
}

/**
 * The sidebar's groups for this user, in the screen registry's order; screens that need
 * an administrator show only to one, and counts of zero show no badge.
 */
export function sidebarNavigation(
  input: SidebarNavigationInput,
  screens: readonly Screen[] = SCREENS,
): SidebarGroup[] {
  const groups: SidebarGroup[] = []
  for (const screen of screens.filter(hasSidebarEntry)) {
    if (screen.flags?.requiresAdmin && !input.isAdmin) continue
    const item = sidebarItem(screen, input)
    const group = groups.find((candidate) => candidate.label === screen.sidebar.group)
    if (group) group.items.push(item)
    else groups.push({ label: screen.sidebar.group, items: [item] })
  }
  return groups
}

/** Active when the current route is the item's route or one of its parents is. */
export function isItemActive(itemRoute: string | undefined, matchedNames: readonly unknown[]) {
  return itemRoute !== undefined && matchedNames.includes(itemRoute)
}
