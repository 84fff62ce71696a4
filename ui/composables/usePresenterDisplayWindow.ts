import { nextTick, onBeforeUnmount, onMounted, type Ref } from 'vue'
import type { UnlistenFn } from '@/shell'
import { usePresenterStore } from '@/stores/presenter.store'
import {
  CLOSED_NOTICE,
  DISPLAY_CLOSED_EVENT,
  DISPLAY_READY_EVENT,
  DISPLAY_STATE_EVENT,
  openDisplayChannel,
  READY_NOTICE,
  type DisplayChannel,
} from '@/stores/presenterChannel'
import {
  closePresenterWindow,
  emitQuietly,
  isDesktopShell,
  listenQuietly,
  watchMinimised,
} from '@/stores/presenterHost'
import { presenterKeyAction, stepRequest } from '@/utils/presenterKeys'
import { readDisplayState } from '@/utils/presenterSlides'

/** The display window's side of the channel: mirror, announce, pass keys on, close once. */
export function usePresenterDisplayWindow(root: Ref<HTMLElement | null>) {
  const presenter = usePresenterStore()
  let channel: DisplayChannel | null = null
  let stopStateEvents: UnlistenFn | null = null
  let stopMinimiseWatch: UnlistenFn | null = null
  let tornDown = false
  let closedAnnounced = false

  function applyMessage(message: unknown): void {
    const state = readDisplayState(message)
    if (state) presenter.applyDisplayState(state)
  }

  function announceClosed(): void {
    if (closedAnnounced) return
    closedAnnounced = true
    channel?.post(CLOSED_NOTICE)
    if (isDesktopShell) emitQuietly(DISPLAY_CLOSED_EVENT, CLOSED_NOTICE)
  }

  async function closeFromKeyboard(): Promise<void> {
    announceClosed()
    if (isDesktopShell) {
      try {
        await closePresenterWindow()
        return
      } catch {
        // The host could not close it: fall through to what a browser window can do.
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
    // presentation, and its next state shows here.
    if (action === 'close') void closeFromKeyboard()
    else channel?.post(stepRequest(action))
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
    channel = openDisplayChannel(applyMessage)
    if (isDesktopShell) {
      stopStateEvents = listenQuietly(DISPLAY_STATE_EVENT, applyMessage)
      void watchOwnMinimise()
    }
    window.addEventListener('keydown', onKeydown)
    void nextTick(() => root.value?.focus({ preventScroll: true }))
    channel.post(READY_NOTICE)
    if (isDesktopShell) emitQuietly(DISPLAY_READY_EVENT, READY_NOTICE)
  })

  onBeforeUnmount(() => {
    tornDown = true
    announceClosed()
    window.removeEventListener('keydown', onKeydown)
    stopStateEvents?.()
    stopMinimiseWatch?.()
    channel?.close()
  })
}
