// Inter and the serif face of verses are bundled (one variable woff2 per script): the app
// must look right offline, and its content-security policy allows fonts only from itself.
import '@fontsource-variable/inter'
import '@fontsource-variable/source-serif-4'
import './assets/styles/theme.css'
import './assets/styles/base.css'

import { createPinia } from 'pinia'
import { createApp } from 'vue'
import App from './App.vue'
import {
  applyDocumentRootMarkers,
  linkPresenterToHub,
  markFirstScreenWhenShown,
  reportUncaughtError,
  reportUnhandledRejections,
} from './bootstrap'
import { router } from './router'
import { applyRestoredRecords } from './services/backup.service'
import { collaborationHub } from './services/collaborationHub'
import { tidyMediaAtStart } from './services/media.service'
import { usePresenterStore } from './stores/presenter.store'
// Sign-in is the first screen of every start without a session: imported here, it ships in
// the start-up chunk, and its route's lazy import resolves without a further fetch.
import './views/LoginView.vue'

applyDocumentRootMarkers()

function mountApp(): void {
  const app = createApp(App)
  const pinia = createPinia()
  app.use(pinia)
  // The live presentation belongs to the window, not to a screen: it exists from the start,
  // so the display notices and any automation reach the same store whatever screen is open.
  linkPresenterToHub(usePresenterStore(pinia), collaborationHub, window.location.hash)
  app.use(router)
  app.config.errorHandler = reportUncaughtError
  reportUnhandledRejections(window)
  app.mount('#app')
  void markFirstScreenWhenShown(router)
}

// A restore's records come back, and records are rewritten to media addresses, before any
// store reads them.
void applyRestoredRecords().then(tidyMediaAtStart).finally(mountApp)
