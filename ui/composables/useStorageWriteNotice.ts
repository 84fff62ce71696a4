import { onBeforeUnmount, onMounted } from 'vue'
import { useRouter } from 'vue-router'
import { useKToast } from '@/composables/useKToast'
import { onStorageWriteRefused } from '@/storage'
import { useUiStore } from '@/stores/ui.store'

export const STORAGE_REFUSED_TITLE = 'Kovalin could not save this setting on this device'
export const STORAGE_REFUSED_DESCRIPTION =
  'Storage here is full: the change lasts until Kovalin closes. Free some space to keep it.'

/**
 * Tells the user, once a session, that a write to this device's storage was refused, with a
 * way to the Settings section that shows what fills it.
 */
export function useStorageWriteNotice() {
  const ui = useUiStore()
  const toast = useKToast()
  const router = useRouter()
  let stop: (() => void) | null = null

  function tell(): void {
    if (ui.storageRefusalTold) return
    ui.storageRefusalTold = true
    toast.warning(STORAGE_REFUSED_TITLE, STORAGE_REFUSED_DESCRIPTION, {
      label: 'Free space',
      run: () => void router.push({ name: 'settings', query: { section: 'storage' } }),
    })
  }

  onMounted(() => (stop = onStorageWriteRefused(tell)))
  onBeforeUnmount(() => stop?.())
}
