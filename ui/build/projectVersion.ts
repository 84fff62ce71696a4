import type { Plugin } from 'vite'
import { projectVersion } from '../../scripts/project-version.mjs'

/**
 * Marks the built document with the CMake project version, the one version of Kovalin: the host's
 * asset embedder refuses a document built for another version.
 */
export function projectVersionMeta(version = projectVersion()): Plugin {
  return {
    name: 'kovalin-project-version',
    transformIndexHtml: () => [
      { tag: 'meta', attrs: { name: 'kovalin-version', content: version }, injectTo: 'head' },
    ],
  }
}
