import { onBeforeUnmount, onMounted } from 'vue'
import { usePresenterStore } from '@/stores/presenter.store'
import { operatorKeyAction } from '@/utils/presenterKeys'

/**
 * The operator screen answers the display's key table, so a clicker works whichever window
 * has focus. `closeDisplay` runs on Escape while a display is open.
 */
export function usePresenterOperatorKeys(closeDisplay: () => void) {
  const presenter = usePresenterStore()

  function onKeydown(event: KeyboardEvent): void {
    const action = operatorKeyAction(event)
    if (action === null) return
    const displayOpen = presenter.session.displayWindowOpen || presenter.session.overlayOpen
    if (action === 'close' && !displayOpen) return
    event.preventDefault()
    if (action === 'next') presenter.next()
    else if (action === 'prev') presenter.prev()
    else if (action === 'blank') presenter.toggleBlank()
    else closeDisplay()
  }

  onMounted(() => window.addEventListener('keydown', onKeydown))
  onBeforeUnmount(() => window.removeEventListener('keydown', onKeydown))
}
