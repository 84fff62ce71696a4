import { onScopeDispose } from 'vue'
import { useKToast } from '@/composables/useKToast'
import { useBiblePreferencesStore } from '@/stores/biblePreferences.store'
import { usePresenterStore } from '@/stores/presenter.store'
import { DISPLAY_CLOSED_EVENT } from '@/stores/presenterChannel'
import { isDesktopShell, listenQuietly, MONITORS_CHANGED_EVENT } from '@/stores/presenterHost'
import { failureText } from '@/utils/actionFailure'
import {
  readDisplayEnd,
  readMonitorList,
  returnedMonitorIndex,
  type MonitorIdentity,
} from '@/utils/displayReconnect'
import type { DisplayMonitor } from '@/utils/displayMonitors'

/**
 * The display follows its monitor. Pulled out, the display closes with a notice and the
 * presentation stays loaded; back in the same run (same name and size), the display opens on it
 * again at the same slide, unless the operator turned that off or has opened a display since.
 * Call once, from the main window's shell, so it works from every screen.
 */
export function useDisplayReconnect(): void {
  if (!isDesktopShell) return
  const presenter = usePresenterStore()
  const preferences = useBiblePreferencesStore()
  const toast = useKToast()
  // The monitor the display was lost with, until it returns or the chance has passed.
  let lost: MonitorIdentity | null = null

  function onDisplayEnd(payload: unknown): void {
    const end = readDisplayEnd(payload)
    lost = end.type === 'disconnected' ? end.monitor : null
    if (!lost) return
    toast.warning(
      'Display disconnected',
      preferences.presenterReopenOnReturn
        ? `The display will open again when ${lost.name} is back.`
        : 'The presentation is still loaded: open the display again when a monitor is ready.',
    )
  }

  const stillWanted = () =>
    preferences.presenterReopenOnReturn &&
    !presenter.session.displayWindowOpen &&
    presenter.session.slides.length > 0

  async function reopenOn(monitors: DisplayMonitor[], index: number): Promise<void> {
    try {
      await presenter.openDisplayWindow(index)
    } catch (error) {
      toast.error('Could not reopen display', failureText(error))
      return
    }
    toast.success(
      'Display reconnected',
      `Showing slide ${presenter.session.currentIndex + 1} on ${monitors[index]!.name}.`,
    )
  }

  function onMonitorsChanged(payload: unknown): void {
    const monitors = readMonitorList(payload)
    if (!lost || !monitors) return
    const index = returnedMonitorIndex(lost, monitors)
    if (index < 0) return
    lost = null
    if (stillWanted()) void reopenOn(monitors, index)
  }

  const stops = [
    listenQuietly(DISPLAY_CLOSED_EVENT, onDisplayEnd),
    listenQuietly(MONITORS_CHANGED_EVENT, onMonitorsChanged),
  ]
  onScopeDispose(() => stops.forEach((stop) => stop()))
}
