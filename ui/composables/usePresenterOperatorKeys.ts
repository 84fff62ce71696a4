import { onBeforeUnmount, onMounted } from 'vue'
import { usePresenterStore } from '@/stores/presenter.store'
import { operatorKeyAction } from '@/utils/presenterKeys'

const MODAL = '[aria-modal="true"], dialog[open]'

/** The key as the operator's window reads it, with whether a modal owns the keyboard. */
function readOperatorKey(event: KeyboardEvent) {
  return operatorKeyAction({
    key: event.key,
    ctrlKey: event.ctrlKey,
    altKey: event.altKey,
    metaKey: event.metaKey,
    defaultPrevented: event.defaultPrevented,
    target: event.target,
    modalOpen: document.querySelector(MODAL) !== null,
  })
}

export interface OperatorKeyOptions {
  /** Given on the presenter screen: every key acts there, and Escape closes an open display. */
  closeDisplay?: () => void
  /** Whether this listener answers now; the shell's stands aside on the presenter screen. */
  active?: () => boolean
}

/**
 * The main window answers the display's key table, so a clicker works whichever window has
 * focus. On the presenter screen every key acts; on any other screen only a live
 * presentation is stepped, and Escape is left to that screen.
 */
export function usePresenterOperatorKeys({ closeDisplay, active }: OperatorKeyOptions = {}) {
  const presenter = usePresenterStore()
  const onPresenterScreen = closeDisplay !== undefined

  function onKeydown(event: KeyboardEvent): void {
    if (active !== undefined && !active()) return
    const action = readOperatorKey(event)
    if (action === null) return
    const displayOpen = presenter.session.displayWindowOpen || presenter.session.overlayOpen
    if (!onPresenterScreen && !displayOpen) return
    if (action === 'close') {
      if (!displayOpen || closeDisplay === undefined) return
      event.preventDefault()
      closeDisplay()
      return
    }
    event.preventDefault()
    presenter.takeStep(action)
  }

  onMounted(() => window.addEventListener('keydown', onKeydown))
  onBeforeUnmount(() => window.removeEventListener('keydown', onKeydown))
}
