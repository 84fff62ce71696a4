import { onBeforeUnmount, onMounted, shallowRef } from 'vue'
import { usePresenterStore } from '@/stores/presenter.store'
import { closeStageWindow, isDesktopShell } from '@/stores/presenterHost'
import { openStageLink, type StageLink } from '@/stores/stageLink'
import { IDLE_STATUS, type LiveStatus } from '@/utils/liveStatus'
import { presenterKeyAction } from '@/utils/presenterKeys'
import { useSecondClock } from './useSecondClock'

/**
 * The stage window's side: it follows the operator's live status and keeps its own clock. A
 * clicker that speaks to this window steps the operator's presentation; Escape closes it.
 */
export function useStageDisplayWindow() {
  const presenter = usePresenterStore()
  const status = shallowRef<LiveStatus>(IDLE_STATUS)
  const now = useSecondClock()
  let link: StageLink | null = null

  async function close(): Promise<void> {
    if (isDesktopShell) {
      try {
        await closeStageWindow()
        return
      } catch {
        // Fall through to what a browser window can do.
      }
    }
    window.close()
  }

  function onKeydown(event: KeyboardEvent): void {
    if (event.defaultPrevented) return
    const action = presenterKeyAction(event.key)
    if (action === null) return
    event.preventDefault()
    if (action === 'close') void close()
    else link?.requestStep(action)
  }

  onMounted(() => {
    // This window's own presentation store must not answer the audience display as the operator.
    presenter.becomeMirror()
    link = openStageLink((received) => {
      status.value = received
    })
    window.addEventListener('keydown', onKeydown)
  })

  onBeforeUnmount(() => {
    window.removeEventListener('keydown', onKeydown)
    link?.close()
  })

  return { status, now }
}
