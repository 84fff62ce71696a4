import { mkdirSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

// Outside the source tree: screenshots are for people to look at, not to commit.
const screenshotDir = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  '../../node_modules/.e2e-screenshots',
)

export function screenshotPath(name: string): string {
  mkdirSync(screenshotDir, { recursive: true })
  return path.join(screenshotDir, name)
}
