import { afterEach, describe, expect, it, vi } from 'vitest'
import { installScriptedHost, removeScriptedHost } from '../components/shell/scriptedHost'

const FOUR_HOURS_MS = 14_400_000

async function freshStore() {
  vi.resetModules()
  const { createPinia, setActivePinia } = await import('pinia')
  setActivePinia(createPinia())
  const { useUpdateStore } = await import('@/stores/update.store')
  return useUpdateStore()
}

afterEach(() => {
  removeScriptedHost()
  vi.useRealTimers()
})

describe('update store', () => {
  it('copies the check result and clears it again', async () => {
    installScriptedHost({
      check_app_update: () => ({
        hasUpdate: true,
        currentVersion: '1.0.0',
        availableVersion: '1.1.0',
      }),
    })
    const update = await freshStore()
    await update.check()
    expect([update.hasUpdate, update.availableVersion]).toEqual([true, '1.1.0'])
    update.clearUpdate()
    expect([update.hasUpdate, update.availableVersion]).toEqual([false, null])
  })

  it('leaves the state unchanged when a check fails', async () => {
    let fail = false
    installScriptedHost({
      check_app_update: () => {
        if (fail) throw new Error('Network unreachable')
        return { hasUpdate: true, currentVersion: '1.0.0', availableVersion: '1.1.0' }
      },
    })
    const update = await freshStore()
    await update.check()
    fail = true
    await expect(update.check()).resolves.toBeUndefined()
    expect([update.hasUpdate, update.availableVersion]).toEqual([true, '1.1.0'])
  })

  it('outside the desktop shell never asks', async () => {
    const update = await freshStore()
    await update.check()
    expect(update.hasUpdate).toBe(false)
  })

  it('polls at once and then every four hours until stopped', async () => {
    vi.useFakeTimers()
    const host = installScriptedHost({
      check_app_update: () => ({
        hasUpdate: false,
        currentVersion: '1.0.0',
        availableVersion: null,
      }),
    })
    const update = await freshStore()
    update.startPolling()
    expect(host.invoked).toEqual(['check_app_update'])
    await vi.advanceTimersByTimeAsync(FOUR_HOURS_MS - 1)
    expect(host.invoked).toHaveLength(1)
    await vi.advanceTimersByTimeAsync(1)
    expect(host.invoked).toHaveLength(2)
    // Starting again replaces the timer rather than adding a second one.
    update.startPolling()
    await vi.advanceTimersByTimeAsync(FOUR_HOURS_MS)
    expect(host.invoked).toHaveLength(4)
    update.stopPolling()
    await vi.advanceTimersByTimeAsync(FOUR_HOURS_MS * 3)
    expect(host.invoked).toHaveLength(4)
  })
})
