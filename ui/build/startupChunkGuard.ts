import type { Plugin } from 'vite'

/** A module that must load on demand: what matches `pattern` may never reach the first screen. */
export interface OnDemandRule {
  pattern: RegExp
  why: string
}

/** What the guard reads of a built chunk or asset; the bundler hands over more. */
export type BuiltOutput =
  | {
      type: 'chunk'
      fileName: string
      isEntry: boolean
      imports: string[]
      modules: Record<string, unknown>
    }
  | { type: 'asset'; fileName: string }

// Every start parses and runs the start-up chunks; these grow it for work most sessions never do.
export const ON_DEMAND_MODULES: readonly OnDemandRule[] = [
  {
    pattern: /\/node_modules\/@microsoft\/signalr\//,
    why: 'the hub client loads SignalR on its first connection',
  },
  {
    pattern: /\/node_modules\/axios\//,
    why: 'the HTTP client loads with the first request to the account service',
  },
  {
    pattern: /\/ui\/views\/(?!LoginView\.vue$)[^/]+\.vue$/,
    why: 'each screen loads when it is first opened (sign-in, the first screen of a start without a session, excepted)',
  },
  {
    pattern:
      /\/ui\/stores\/(bible|biblePreferences|calendar|community|languageSongs|notations|notes|plans|songs)\.store\.ts$/,
    why: 'screen stores load with their screens',
  },
]

/** The chunks the document loads before its first screen: the entries and what they import statically. */
export function startupChunks(bundle: Record<string, BuiltOutput>): string[] {
  const loaded = Object.values(bundle)
    .filter((output) => output.type === 'chunk' && output.isEntry)
    .map((entry) => entry.fileName)
  // The loop also visits the chunks it appends.
  for (const fileName of loaded) {
    const chunk = bundle[fileName]
    if (chunk?.type !== 'chunk') continue
    for (const imported of chunk.imports) if (!loaded.includes(imported)) loaded.push(imported)
  }
  return loaded
}

/** One line per on-demand module found in a start-up chunk, naming the chunk and the rule. */
export function onDemandModulesAtStartup(
  bundle: Record<string, BuiltOutput>,
  rules: readonly OnDemandRule[] = ON_DEMAND_MODULES,
): string[] {
  const found: string[] = []
  for (const fileName of startupChunks(bundle)) {
    const chunk = bundle[fileName]
    if (chunk?.type !== 'chunk') continue
    for (const id of Object.keys(chunk.modules)) {
      const rule = rules.find(({ pattern }) => pattern.test(id.replaceAll('\\', '/')))
      if (rule) found.push(`${id} is in the start-up chunk ${fileName}, but ${rule.why}`)
    }
  }
  return found
}

/** Fails the build when an eager import pulls an on-demand module into the start-up chunks. */
export function startupChunkGuard(rules: readonly OnDemandRule[] = ON_DEMAND_MODULES): Plugin {
  return {
    name: 'kovalin-startup-chunk-guard',
    apply: 'build',
    generateBundle(_options, bundle) {
      const found = onDemandModulesAtStartup(bundle, rules)
      if (found.length > 0) this.error(`Start-up bundle too eager:\n${found.join('\n')}`)
    },
  }
}
