import { computed, reactive, ref } from 'vue'
import { useRouter } from 'vue-router'
import { forgetUpdateReturnRoute, rememberUpdateReturnRoute } from '@/router/returnRoute'
import { updateService } from '@/services/update.service'
import type { UpdateInstallEvent, UpdateInstallResult } from '@/shell'
import { useUpdateStore } from '@/stores/update.store'
import {
  updateButtonLabel,
  updateButtonTitle,
  updateFillPercent,
  type UpdateProgress,
} from '@/utils/updateProgress'
import { useKToast } from './useKToast'

const CONNECTION_HINT = 'Please check your connection and try again.'

function failureMessage(error: unknown): string {
  if (error instanceof Error && error.message) return error.message
  if (typeof error === 'string' && error) return error
  return CONNECTION_HINT
}

/** One update button's state and its install flow, from the click to the result toast. */
export function useUpdateInstall() {
  const update = useUpdateStore()
  const router = useRouter()
  const toast = useKToast()

  const progress = reactive<UpdateProgress>({
    busy: false,
    phase: 'idle',
    downloaded: 0,
    total: null,
  })
  const finished = ref(false)
  const restarting = ref(false)

  function resetCounters(): void {
    progress.downloaded = 0
    progress.total = null
  }

  function onEvent(message: UpdateInstallEvent): void {
    switch (message.event) {
      case 'Started':
        progress.phase = 'downloading'
        progress.total = message.data.contentLength ?? null
        return
      case 'Progress':
        progress.downloaded += message.data.chunkLength
        return
      case 'Installing':
        progress.phase = 'installing'
        return
      default:
        // The installer hands over to the new version; the app is about to restart.
        restarting.value = true
        progress.phase = 'restarting'
    }
  }

  function reportResult(result: UpdateInstallResult): void {
    if (result.status === 'notConfigured') {
      toast.error(
        'Updates not configured',
        'Build Kovalin with a signed updater key to enable native updates.',
      )
    } else if (result.status === 'packageManager') {
      toast.info(
        'Updates come from the package manager',
        "This Kovalin was installed as a package: update it with your system's software updates (for example, sudo apt upgrade).",
      )
    } else {
      toast.success(
        'Already on the latest version',
        `Kovalin ${result.currentVersion} is the most recent release.`,
      )
    }
  }

  async function install(): Promise<void> {
    if (progress.busy) return
    progress.busy = true
    progress.phase = 'checking'
    resetCounters()
    rememberUpdateReturnRoute(router.currentRoute.value.fullPath)
    try {
      const result = await updateService.install(onEvent)
      forgetUpdateReturnRoute()
      update.clearUpdate()
      finished.value = true
      reportResult(result)
    } catch (error) {
      forgetUpdateReturnRoute()
      if (!restarting.value) toast.error('Update failed', failureMessage(error))
    } finally {
      if (!restarting.value) {
        progress.busy = false
        progress.phase = 'idle'
        resetCounters()
      }
    }
  }

  return {
    progress,
    finished,
    label: computed(() => updateButtonLabel(progress)),
    title: computed(() => updateButtonTitle(progress, update.hasUpdate, update.availableVersion)),
    fillPercent: computed(() => updateFillPercent(progress)),
    hasUpdate: computed(() => update.hasUpdate),
    install,
  }
}
