import { onMounted, onScopeDispose, ref } from 'vue'
import {
  fallbackMonitor,
  monitorsFromShell,
  preselectedMonitorIndex,
  type DisplayMonitor,
} from '@/utils/displayMonitors'
import {
  getDisplayMonitors,
  isDesktopShell,
  listenQuietly,
  MONITORS_CHANGED_EVENT,
  shellMonitors,
} from '@/stores/presenterHost'

function screenFacts() {
  if (typeof window === 'undefined') return {}
  return {
    width: window.screen?.width,
    height: window.screen?.height,
    devicePixelRatio: window.devicePixelRatio,
  }
}

async function readMonitors(): Promise<DisplayMonitor[]> {
  const listed = await getDisplayMonitors().catch(() => [])
  if (Array.isArray(listed) && listed.length > 0) return listed
  const fromWindow = await shellMonitors().catch(() => [])
  return monitorsFromShell(fromWindow)
}

/** The monitors the operator can send the display to; one independent list per screen. */
export function useDisplayMonitors() {
  const monitors = ref<DisplayMonitor[]>([fallbackMonitor(screenFacts())])
  const selectedMonitorIndex = ref(0)
  const loading = ref(false)

  async function detectMonitors(): Promise<void> {
    if (!isDesktopShell) return
    loading.value = true
    try {
      const found = await readMonitors()
      if (found.length === 0) return
      monitors.value = found
      selectedMonitorIndex.value = preselectedMonitorIndex(found, selectedMonitorIndex.value)
    } finally {
      loading.value = false
    }
  }

  onMounted(() => void detectMonitors())
  // A monitor plugged in or removed changes what the operator can choose from.
  const stopListening = isDesktopShell
    ? listenQuietly(MONITORS_CHANGED_EVENT, () => void detectMonitors())
    : null
  onScopeDispose(() => stopListening?.())

  return { monitors, selectedMonitorIndex, loading, detectMonitors }
}
