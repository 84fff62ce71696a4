import { createRouter, createWebHashHistory } from 'vue-router'
import { authGuard } from './guard'
import { routes } from './routes'

export const router = createRouter({
  // Hash history: the desktop host serves one document, and any route opens directly.
  history: createWebHashHistory(),
  routes,
  scrollBehavior: () => ({ top: 0 }),
})

router.beforeEach(authGuard)
