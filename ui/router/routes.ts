import type { RouteRecordRaw } from 'vue-router'

declare module 'vue-router' {
  interface RouteMeta {
    /** Shown by screens that have no content of their own yet. */
    title?: string
    requiresAuth?: boolean
    requiresGuest?: boolean
    requiresAdmin?: boolean
    offlineReady?: boolean
    authIsolated?: boolean
  }
}

// Screens whose features have not landed yet show a plain page with the route's title.
const PlainPageView = () => import('@/views/PlainPageView.vue')

export const routes: RouteRecordRaw[] = [
  {
    path: '/login',
    name: 'login',
    component: () => import('@/views/LoginView.vue'),
    meta: { title: 'Sign in', requiresGuest: true },
  },
  {
    path: '/register',
    name: 'register',
    component: () => import('@/views/RegisterView.vue'),
    meta: { title: 'Create account', requiresGuest: true },
  },
  {
    path: '/',
    component: () => import('@/components/shell/KAppShell.vue'),
    meta: { requiresAuth: true },
    children: [
      { path: '', name: 'dashboard', component: PlainPageView, meta: { title: 'Dashboard' } },
      { path: 'calendar', name: 'calendar', component: PlainPageView, meta: { title: 'Calendar' } },
      { path: 'inbox', name: 'inbox', component: PlainPageView, meta: { title: 'Inbox' } },
      {
        path: 'bible',
        name: 'bible',
        component: () => import('@/views/BibleView.vue'),
        meta: { title: 'Bible', offlineReady: true },
      },
      { path: 'plans', name: 'plans', component: PlainPageView, meta: { title: 'Reading plans' } },
      {
        path: 'plans/:id',
        name: 'plan-detail',
        component: PlainPageView,
        props: true,
        meta: { title: 'Reading plan' },
      },
      {
        path: 'notes',
        name: 'notes',
        component: PlainPageView,
        meta: { title: 'Notes', offlineReady: true },
      },
      {
        path: 'presenter',
        name: 'presenter',
        component: PlainPageView,
        meta: { title: 'Presenter', offlineReady: true },
      },
      {
        path: 'community',
        name: 'community',
        component: PlainPageView,
        meta: { title: 'Community' },
      },
      { path: 'settings', name: 'settings', component: PlainPageView, meta: { title: 'Settings' } },
    ],
  },
  {
    path: '/presenter-display',
    name: 'presenter-display',
    component: PlainPageView,
    meta: { title: 'Presenter display', authIsolated: true, offlineReady: true },
  },
  {
    path: '/download/desktop',
    name: 'download',
    component: PlainPageView,
    meta: { title: 'Download Kovalin', authIsolated: true },
  },
  {
    path: '/admin',
    name: 'admin',
    component: PlainPageView,
    meta: { title: 'Administration', requiresAuth: true, requiresAdmin: true },
  },
  {
    path: '/:pathMatch(.*)*',
    name: 'not-found',
    component: () => import('@/views/NotFoundView.vue'),
    meta: { title: 'Page not found' },
  },
]
