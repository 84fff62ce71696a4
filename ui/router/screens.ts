import type { Component } from 'vue'
import type { RouteComponent, RouteMeta } from 'vue-router'
import {
  BookOpen,
  BookOpenText,
  CalendarDays,
  House,
  Inbox,
  LayoutDashboard,
  ListChecks,
  Monitor,
  Settings,
  ShieldCheck,
  StickyNote,
  Users,
} from 'lucide-vue-next'
import { PRESENTER_DISPLAY_PATH, STAGE_DISPLAY_PATH } from './presenterDisplay'

declare module 'vue-router' {
  interface RouteMeta {
    /** The screen's title, from the registry. */
    title?: string
    requiresAuth?: boolean
    requiresGuest?: boolean
    requiresAdmin?: boolean
    offlineReady?: boolean
    authIsolated?: boolean
  }
}

export type ScreenFlags = Omit<RouteMeta, 'title'>

export type SidebarGroupLabel = 'Study' | 'Scripture' | 'Sunday' | 'Admin'

export interface ScreenSidebarEntry {
  group: SidebarGroupLabel
  label: string
  icon: Component
  /** The Plans item counts the user's active plans. */
  badge?: 'activePlans'
  /** The Presenter item says "Live" while a presentation is on a display. */
  liveMark?: 'presentation'
}

export interface ScreenPaletteEntry {
  id: string
  label: string
  icon: Component
}

/** A card of the dashboard's quick access, titled with the screen's title. */
export interface ScreenQuickAccessEntry {
  text: string
  icon: Component
}

/** Modifier + this digit opens the screen from anywhere in the shell. */
export type ShortcutDigit = '1' | '2' | '3' | '4' | '5' | '6' | '7' | '8' | '9'

export interface Screen {
  /** The route name. */
  name: string
  path: string
  title: string
  /** "shell": inside the application shell, which requires a signed-in user. */
  placement: 'shell' | 'window'
  /** Loaded the first time the route is entered. */
  view: () => Promise<RouteComponent | { default: RouteComponent }>
  flags?: ScreenFlags
  /** Route parameters are handed to the screen as its inputs. */
  props?: boolean
  sidebar?: ScreenSidebarEntry
  palette?: ScreenPaletteEntry
  shortcut?: ShortcutDigit
  quickAccess?: ScreenQuickAccessEntry
}

/**
 * Every screen of the document, once. Routes, the sidebar, the command palette, the shortcuts and
 * the dashboard's quick access are derived from this list, each keeping its order.
 */
export const SCREENS: readonly Screen[] = [
  {
    name: 'login',
    path: '/login',
    title: 'Sign in',
    placement: 'window',
    view: () => import('@/views/LoginView.vue'),
    flags: { requiresGuest: true },
  },
  {
    name: 'register',
    path: '/register',
    title: 'Create account',
    placement: 'window',
    view: () => import('@/views/RegisterView.vue'),
    flags: { requiresGuest: true },
  },
  {
    name: 'dashboard',
    path: '/',
    title: 'Dashboard',
    placement: 'shell',
    view: () => import('@/views/DashboardView.vue'),
    sidebar: { group: 'Study', label: 'Dashboard', icon: House },
    palette: { id: 'go-dashboard', label: 'Go to Dashboard', icon: LayoutDashboard },
    shortcut: '1',
  },
  {
    name: 'calendar',
    path: '/calendar',
    title: 'Calendar',
    placement: 'shell',
    view: () => import('@/views/CalendarView.vue'),
    sidebar: { group: 'Study', label: 'Calendar', icon: CalendarDays },
  },
  {
    name: 'bible',
    path: '/bible',
    title: 'Bible',
    placement: 'shell',
    view: () => import('@/views/BibleView.vue'),
    flags: { offlineReady: true },
    sidebar: { group: 'Scripture', label: 'Bible', icon: BookOpen },
    palette: { id: 'go-bible', label: 'Open Bible', icon: BookOpenText },
    shortcut: '2',
    quickAccess: { text: 'Read & search', icon: BookOpen },
  },
  {
    name: 'plans',
    path: '/plans',
    title: 'Reading plans',
    placement: 'shell',
    view: () => import('@/views/PlansView.vue'),
    sidebar: { group: 'Scripture', label: 'Plans', icon: ListChecks, badge: 'activePlans' },
    palette: { id: 'go-plans', label: 'Reading Plans', icon: CalendarDays },
    shortcut: '3',
    quickAccess: { text: 'Browse & manage', icon: ListChecks },
  },
  {
    name: 'plan-detail',
    path: '/plans/:id',
    title: 'Reading plan',
    placement: 'shell',
    view: () => import('@/views/PlanDetailView.vue'),
    props: true,
  },
  {
    // An invitation link into a church; the signed-in account joins it.
    name: 'church-join',
    path: '/churches/join/:token',
    title: 'Join a church',
    placement: 'shell',
    view: () => import('@/views/ChurchJoinView.vue'),
    props: true,
  },
  {
    name: 'notes',
    path: '/notes',
    title: 'Notations',
    placement: 'shell',
    view: () => import('@/views/NotesView.vue'),
    flags: { offlineReady: true },
    sidebar: { group: 'Sunday', label: 'Notations', icon: StickyNote },
    palette: { id: 'go-notes', label: 'Notations', icon: StickyNote },
    shortcut: '4',
    quickAccess: { text: 'Verse reflections', icon: StickyNote },
  },
  {
    name: 'presenter',
    path: '/presenter',
    title: 'Presenter',
    placement: 'shell',
    view: () => import('@/views/PresenterView.vue'),
    flags: { offlineReady: true },
    sidebar: { group: 'Sunday', label: 'Presenter', icon: Monitor, liveMark: 'presentation' },
    palette: { id: 'go-presenter', label: 'Presenter', icon: Monitor },
    shortcut: '5',
    quickAccess: { text: 'Sunday display', icon: Monitor },
  },
  {
    name: 'community',
    path: '/community',
    title: 'Community',
    placement: 'shell',
    view: () => import('@/views/CommunityView.vue'),
    sidebar: { group: 'Sunday', label: 'Community', icon: Users },
    palette: { id: 'go-community', label: 'Community', icon: Users },
  },
  {
    // Reachable only from the command palette.
    name: 'inbox',
    path: '/inbox',
    title: 'Inbox',
    placement: 'shell',
    view: () => import('@/views/InboxView.vue'),
    palette: { id: 'go-inbox', label: 'Inbox', icon: Inbox },
  },
  {
    name: 'settings',
    path: '/settings',
    title: 'Settings',
    placement: 'shell',
    view: () => import('@/views/SettingsView.vue'),
    palette: { id: 'go-settings', label: 'Settings', icon: Settings },
  },
  {
    name: 'presenter-display',
    path: PRESENTER_DISPLAY_PATH,
    title: 'Presenter display',
    placement: 'window',
    view: () => import('@/views/PresenterDisplayView.vue'),
    flags: { authIsolated: true, offlineReady: true },
  },
  {
    name: 'stage-display',
    path: STAGE_DISPLAY_PATH,
    title: 'Stage display',
    placement: 'window',
    view: () => import('@/views/StageDisplayView.vue'),
    flags: { authIsolated: true, offlineReady: true },
  },
  {
    name: 'download',
    path: '/download/desktop',
    title: 'Kovalin Desktop',
    placement: 'window',
    view: () => import('@/views/DownloadView.vue'),
    flags: { authIsolated: true },
  },
  {
    name: 'admin',
    path: '/admin',
    title: 'Admin',
    placement: 'window',
    view: () => import('@/views/AdminView.vue'),
    flags: { requiresAuth: true, requiresAdmin: true },
    sidebar: { group: 'Admin', label: 'Admin Panel', icon: ShieldCheck },
  },
  {
    name: 'not-found',
    path: '/:pathMatch(.*)*',
    title: 'Page not found',
    placement: 'window',
    view: () => import('@/views/NotFoundView.vue'),
  },
]
