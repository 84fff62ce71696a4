import { nextTick, onBeforeUnmount, onMounted, type Ref } from 'vue'
import type { UnlistenFn } from '@/shell'
import { usePresenterStore } from '@/stores/presenter.store'
import { closePresenterWindow, isDesktopShell, watchMinimised } from '@/stores/presenterHost'
import { openDisplayLink, type DisplayLink } from '@/stores/presenterLink'
import { presenterKeyAction } from '@/utils/presenterKeys'

/** The display window's side of the link: mirror, pass keys on, close on Escape or minimise. */
export function usePresenterDisplayWindow(root: Ref<HTMLElement | null>) {
  const presenter = usePresenterStore()
  let link: DisplayLink | null = null
  let stopMinimiseWatch: UnlistenFn | null = null
  let tornDown = false

  // Inside the shell the host closes the window and tells the operator; elsewhere, or when
  // the host could not, the window closes itself.
  async function closeFromKeyboard(): Promise<void> {
    if (isDesktopShell) {
      try {
        await closePresenterWindow()
        return
      } catch {
        // Fall through to what a browser window can do.
      }
    }
    window.close()
    await presenter.closeDisplayWindow()
  }

  function onKeydown(event: KeyboardEvent): void {
    if (event.defaultPrevented) return
    const action = presenterKeyAction(event.key)
    if (action === null) return
    event.preventDefault()
    // A clicker speaks to whichever window has focus: the step goes to the operator's
    // presentation, and its next position shows here.
    if (action === 'close') void closeFromKeyboard()
    else link?.requestStep(action)
  }

  async function watchOwnMinimise(): Promise<void> {
    const stop = await watchMinimised(() => {
      closePresenterWindow().catch(() => undefined)
    }).catch(() => null)
    if (tornDown) stop?.()
    else stopMinimiseWatch = stop
  }

  onMounted(() => {
    presenter.becomeMirror()
    link = openDisplayLink({
      onState: presenter.applyDisplayState,
      onStep: presenter.applyDisplayStep,
    })
    if (isDesktopShell) void watchOwnMinimise()
    window.addEventListener('keydown', onKeydown)
    void nextTick(() => root.value?.focus({ preventScroll: true }))
  })

  onBeforeUnmount(() => {
    tornDown = true
    window.removeEventListener('keydown', onKeydown)
    stopMinimiseWatch?.()
    link?.close()
  })
}
