import '@fontsource/inter/400.css'
import '@fontsource/inter/500.css'
import '@fontsource/inter/600.css'
import '@fontsource/inter/700.css'
import './assets/styles/theme.css'
import './assets/styles/base.css'

import { createPinia } from 'pinia'
import { createApp } from 'vue'
import App from './App.vue'
import {
  applyDocumentRootMarkers,
  reportUncaughtError,
  reportUnhandledRejections,
} from './bootstrap'
import { router } from './router'

applyDocumentRootMarkers()

const app = createApp(App)
app.use(createPinia())
app.use(router)
app.config.errorHandler = reportUncaughtError
reportUnhandledRejections(window)
app.mount('#app')
