import { describe, expect, it } from 'vitest'
import {
  type BuiltOutput,
  onDemandModulesAtStartup,
  startupChunks,
} from '../../build/startupChunkGuard'

function chunk(
  fileName: string,
  modules: string[],
  imports: string[] = [],
  isEntry = false,
): BuiltOutput {
  return {
    type: 'chunk',
    fileName,
    isEntry,
    imports,
    modules: Object.fromEntries(modules.map((id) => [id, {}])),
  }
}

function bundleOf(...outputs: BuiltOutput[]): Record<string, BuiltOutput> {
  return Object.fromEntries(outputs.map((output) => [output.fileName, output]))
}

const signalr = '/repo/ui/node_modules/@microsoft/signalr/dist/esm/HubConnection.js'
const plansStore = '/repo/ui/stores/plans.store.ts'
const loginView = '/repo/ui/views/LoginView.vue'
const dashboardView = '/repo/ui/views/DashboardView.vue'
const axios = '/repo/ui/node_modules/axios/lib/axios.js'

describe('start-up chunk guard', () => {
  it('follows static imports from the entries, never dynamic-only chunks', () => {
    const bundle = bundleOf(
      chunk('index.js', ['/repo/ui/main.ts'], ['vendor.js'], true),
      chunk('vendor.js', ['/repo/ui/node_modules/vue/index.js'], ['shared.js']),
      chunk('shared.js', ['/repo/ui/utils/format.ts']),
      chunk('PlansView.js', [plansStore], ['shared.js']),
      { type: 'asset', fileName: 'index.css' },
    )
    expect(startupChunks(bundle).sort()).toEqual(['index.js', 'shared.js', 'vendor.js'])
  })

  it.each([
    [
      'SignalR in the entry itself',
      bundleOf(chunk('index.js', [signalr], [], true)),
      signalr,
      'index.js',
    ],
    [
      'a screen store two static imports away',
      bundleOf(
        chunk('index.js', ['/repo/ui/main.ts'], ['a.js'], true),
        chunk('a.js', [], ['b.js']),
        chunk('b.js', [plansStore]),
      ),
      plansStore,
      'b.js',
    ],
    [
      'a view with Windows separators',
      bundleOf(chunk('index.js', [dashboardView.replaceAll('/', '\\')], [], true)),
      dashboardView.replaceAll('/', '\\'),
      'index.js',
    ],
    ['the HTTP client', bundleOf(chunk('index.js', [axios], [], true)), axios, 'index.js'],
  ])('reports %s', (_case, bundle, module, chunkName) => {
    const found = onDemandModulesAtStartup(bundle)
    expect(found).toHaveLength(1)
    expect(found[0]).toContain(module)
    expect(found[0]).toContain(`start-up chunk ${chunkName}`)
  })

  it('passes on-demand modules that only load later, and start-up modules that belong there', () => {
    const bundle = bundleOf(
      chunk(
        'index.js',
        ['/repo/ui/stores/auth.store.ts', '/repo/ui/stores/presenter.store.ts', loginView],
        [],
        true,
      ),
      chunk('collaborationHub.js', [signalr]),
      chunk('DashboardView.js', [dashboardView]),
      chunk('httpTransport.js', [axios]),
      chunk('PlansView.js', [plansStore]),
    )
    expect(onDemandModulesAtStartup(bundle)).toEqual([])
  })
})
