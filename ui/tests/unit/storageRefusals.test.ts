import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { defineComponent } from 'vue'
import { blankRouterAt } from './support/blankScreen'

// A full local storage, as the browser answers it: every write throws QuotaExceededError.
function fillStorage() {
  vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
    throw new DOMException('The quota has been exceeded.', 'QuotaExceededError')
  })
}

async function freshStorage() {
  vi.resetModules()
  return import('@/storage')
}

beforeEach(() => localStorage.clear())
afterEach(() => vi.restoreAllMocks())

describe('refused storage writes', () => {
  it.each<[string, (storage: Awaited<ReturnType<typeof freshStorage>>) => boolean]>([
    ['a text', (storage) => storage.writeStorage('kovalin:theme', 'dark')],
    ['a record', (storage) => storage.writeStorageJson('kovalin:bible-preferences', { a: 1 })],
  ])('%s refused by a full storage is reported', async (_, write) => {
    const storage = await freshStorage()
    const heard = vi.fn()
    storage.onStorageWriteRefused(heard)
    fillStorage()
    expect(write(storage)).toBe(false)
    expect(heard).toHaveBeenCalledTimes(1)
  })

  it('a refusal before anyone listens is reported to the first listener', async () => {
    const storage = await freshStorage()
    fillStorage()
    storage.writeStorage('kovalin:theme', 'dark')
    const heard = vi.fn()
    storage.onStorageWriteRefused(heard)
    expect(heard).toHaveBeenCalledTimes(1)
  })

  it.each<[string, boolean, number]>([
    ['succeeds after freeing space', true, 0],
    ['fails in the end', false, 1],
  ])(
    'a write retried after freeing space that %s is reported %i times',
    async (_, frees, reports) => {
      const storage = await freshStorage()
      const heard = vi.fn()
      storage.onStorageWriteRefused(heard)
      let refusals = 0
      vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
        refusals += 1
        throw new DOMException('full', 'QuotaExceededError')
      })
      const written = storage.attemptStorageWrites(
        () => storage.writeStorage('kovalin:custom-songs', '[]') || frees,
      )
      expect({ written, refusals, reports: heard.mock.calls.length }).toEqual({
        written: frees,
        refusals: 1,
        reports,
      })
    },
  )
})

describe('the notice of a refused write', () => {
  async function shellWithNotice() {
    vi.resetModules()
    const [{ createPinia, setActivePinia }, { useStorageWriteNotice }, { useKToast }, ui] =
      await Promise.all([
        import('pinia'),
        import('@/composables/useStorageWriteNotice'),
        import('@/composables/useKToast'),
        import('@/stores/ui.store'),
      ])
    const pinia = createPinia()
    setActivePinia(pinia)
    const router = await blankRouterAt('/', { dashboard: '/', settings: '/settings' })
    const Shell = defineComponent(() => {
      useStorageWriteNotice()
      return () => null
    })
    const mountShell = () => mount(Shell, { global: { plugins: [pinia, router] } })
    return { mountShell, router, toast: useKToast(), ui: ui.useUiStore() }
  }

  it('is given once a session, over shells, with a way to the storage section', async () => {
    const { mountShell, router, toast, ui } = await shellWithNotice()
    const first = mountShell()
    fillStorage()
    ui.setTheme('dark')
    ui.setTheme('light')
    first.unmount()
    mountShell()
    ui.setTheme('dark')

    const notices = toast.toasts.value
    expect(notices).toMatchObject([
      {
        type: 'warning',
        title: 'Kovalin could not save this setting on this device',
        action: { label: 'Free space' },
      },
    ])
    notices[0]!.action!.run()
    await flushPromises()
    expect(router.currentRoute.value.fullPath).toBe('/settings?section=storage')
    // The change itself holds for the session.
    expect(document.documentElement.classList.contains('dark')).toBe(true)
    toast.dismiss(notices[0]!.id)
    expect(toast.toasts.value).toEqual([])
  })
})
