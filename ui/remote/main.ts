// The page phones and tablets open on the operator's network: it talks only to the server that
// served it (pairing, the control API and its events), never to the desktop bridge.
import '@fontsource-variable/inter'
import '@/components/palette.css'
import '@/assets/styles/theme.css'
import './remote.css'

import { createApp } from 'vue'
import App from './App.vue'
import { followSystemTheme, pageMode } from './pageMode'

followSystemTheme(document.documentElement, window.matchMedia('(prefers-color-scheme: dark)'))
createApp(App, { mode: pageMode(window.location.pathname) }).mount('#remote')
