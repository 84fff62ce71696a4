import { defineConfig, mergeConfig } from 'vitest/config'
import viteConfig from './vite.config.ts'

export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      environment: 'jsdom',
      include: ['tests/unit/**/*.test.ts'],
      restoreMocks: true,
      unstubGlobals: true,
      unstubEnvs: true,
      // A test that imports a whole view pays for transforming it; on a busy two-core machine
      // that alone can pass the default five seconds.
      testTimeout: 30_000,
    },
  }),
)
