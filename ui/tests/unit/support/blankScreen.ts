import { defineComponent } from 'vue'
import { createMemoryHistory, createRouter, type Router } from 'vue-router'

/** A route's screen for tests that only follow navigation: it renders nothing. */
export const Blank = defineComponent(() => () => null)

/** A memory router showing `Blank` on each route, given as name → path, already at `start`. */
export async function blankRouterAt(
  start: string,
  routes: Record<string, string>,
): Promise<Router> {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: Object.entries(routes).map(([name, path]) => ({ path, name, component: Blank })),
  })
  await router.push(start)
  return router
}
