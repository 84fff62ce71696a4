import { fileURLToPath, URL } from 'node:url'
import { defineConfig, mergeConfig } from 'vite'
import viteConfig from './vite.config.ts'

/**
 * The phone page (remote.html) is built on its own, after the app, into the same folder: it
 * shares no chunk with the app, so the app's start-up bundle stays exactly as it was.
 */
export default mergeConfig(
  viteConfig,
  defineConfig({
    build: {
      emptyOutDir: false,
      rollupOptions: { input: fileURLToPath(new URL('./remote.html', import.meta.url)) },
    },
  }),
)
