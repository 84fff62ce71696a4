import { defineStore } from 'pinia'
import { ref } from 'vue'
import { isDesktopShell } from '@/env'
import { updateService } from '@/services/update.service'

export const UPDATE_POLL_INTERVAL_MS = 14400 * 1000

export const useUpdateStore = defineStore('update', () => {
  const hasUpdate = ref(false)
  const availableVersion = ref<string | null>(null)
  let pollTimer: ReturnType<typeof setInterval> | null = null

  /** Asks the desktop host for a newer version; a failing check changes nothing. */
  async function check(): Promise<void> {
    if (!isDesktopShell) return
    try {
      const result = await updateService.check()
      hasUpdate.value = result.hasUpdate
      availableVersion.value = result.availableVersion
    } catch {
      // Offline or no updater configured: the button simply shows no update.
    }
  }

  function stopPolling(): void {
    if (pollTimer !== null) clearInterval(pollTimer)
    pollTimer = null
  }

  function startPolling(): void {
    stopPolling()
    void check()
    pollTimer = setInterval(() => void check(), UPDATE_POLL_INTERVAL_MS)
  }

  function clearUpdate(): void {
    hasUpdate.value = false
    availableVersion.value = null
  }

  return { hasUpdate, availableVersion, check, startPolling, stopPolling, clearUpdate }
})
