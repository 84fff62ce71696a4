import { fileURLToPath, URL } from 'node:url'
import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import { projectVersionMeta } from './build/projectVersion.ts'
import { startupChunkGuard } from './build/startupChunkGuard.ts'

const uiRoot = fileURLToPath(new URL('.', import.meta.url))

export default defineConfig({
  root: uiRoot,
  base: '/',
  plugins: [vue(), startupChunkGuard(), projectVersionMeta()],
  // Components use the Composition API only (a lint rule holds them to it); without this, every
  // start would parse and run Vue's options API as well.
  define: { __VUE_OPTIONS_API__: 'false' },
  resolve: {
    alias: { '@': uiRoot },
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The desktop host forbids inline scripts; keep every asset a real file.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rollupOptions: {
      onLog(level, log, handler) {
        // main.ts imports the sign-in screen on purpose, to ship it in the start-up chunk.
        if (log.code === 'INEFFECTIVE_DYNAMIC_IMPORT' && log.message.includes('LoginView.vue'))
          return
        handler(level, log)
      },
    },
  },
  server: {
    host: '127.0.0.1',
    // The book catalogue is one data file at the repository root, shared with the host.
    fs: { allow: [uiRoot, fileURLToPath(new URL('../data', import.meta.url))] },
  },
  preview: { host: '127.0.0.1' },
})
