import { defineConfig } from 'vitest/config'

export default defineConfig({
  test: {
    environment: 'node',
    include: ['tests/e2e/**/*.e2e.test.ts'],
    testTimeout: 30000,
    hookTimeout: 60000,
    // One browser at a time: the machine is small and Chromium is heavy.
    fileParallelism: false,
  },
})
