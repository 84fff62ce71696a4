import { computed, ref, type Ref } from 'vue'
import { useKToast } from '@/composables/useKToast'
import { isDesktopShell } from '@/stores/presenterHost'
import { useStageDisplayStore } from '@/stores/stageDisplay.store'
import { failureText } from '@/utils/actionFailure'
import { stageMonitorIndex, type DisplayMonitor } from '@/utils/displayMonitors'

/**
 * The presenter screen's stage display: its own monitor choice beside the audience's, and
 * the same question before it covers the operator's only screen.
 */
export function usePresenterStageDisplay(
  monitors: Ref<DisplayMonitor[]>,
  audienceMonitor: Ref<number>,
) {
  const stage = useStageDisplayStore()
  const toast = useKToast()
  // The operator's own choice, kept while that monitor is there; till then one is suggested.
  const chosen = ref<number | null>(null)
  const monitorIndex = computed({
    get: () => stageMonitorIndex(monitors.value, audienceMonitor.value, chosen.value),
    set: (index: number) => {
      chosen.value = index
    },
  })

  const coverConfirmOpen = ref(false)
  const coversOwnScreen = computed(() => isDesktopShell && monitors.value.length === 1)

  async function open(): Promise<void> {
    coverConfirmOpen.value = false
    try {
      await stage.open(monitorIndex.value)
    } catch (error) {
      toast.error('Could not open the stage display', failureText(error))
    }
  }

  function request(): void {
    if (coversOwnScreen.value) coverConfirmOpen.value = true
    else void open()
  }

  async function close(): Promise<void> {
    try {
      await stage.close()
    } catch (error) {
      toast.error('Could not close the stage display', failureText(error))
    }
  }

  return { monitorIndex, coverConfirmOpen, request, confirm: open, close }
}
