import type { RouteRecordRaw } from 'vue-router'
import { SCREENS, type Screen } from './screens'

function routeRecord(screen: Screen, path: string): RouteRecordRaw {
  return {
    path,
    name: screen.name,
    component: screen.view,
    props: screen.props ?? false,
    meta: { title: screen.title, ...screen.flags },
  }
}

/**
 * The route table of the screen registry: window screens at the top level, shell screens
 * as children of the shell's route, which takes the place of the first of them.
 */
export function screenRoutes(screens: readonly Screen[]): RouteRecordRaw[] {
  const inShell: RouteRecordRaw[] = []
  const shell: RouteRecordRaw = {
    path: '/',
    component: () => import('@/components/shell/KAppShell.vue'),
    meta: { requiresAuth: true },
    children: inShell,
  }
  const records: RouteRecordRaw[] = []
  for (const screen of screens) {
    if (screen.placement === 'window') {
      records.push(routeRecord(screen, screen.path))
      continue
    }
    if (inShell.length === 0) records.push(shell)
    inShell.push(routeRecord(screen, screen.path.replace(/^\//, '')))
  }
  return records
}

export const routes = screenRoutes(SCREENS)
