import { defineStore } from 'pinia'
import { onScopeDispose, ref } from 'vue'
import type { UnlistenFn } from '@/shell'
import { STAGE_CLOSED_EVENT, STAGE_WINDOW_URL } from './presenterChannel'
import {
  closeStageWindow,
  isDesktopShell,
  listenQuietly,
  openStageWindow,
  windowFailure,
} from './presenterHost'

/** The browser window a stage display opens in outside the desktop app. */
const BROWSER_STAGE_TARGET = 'kovalin-stage-display'

/**
 * The stage display window's life in the operator's window. The host places, closes and
 * announces the end of the window; the status reaches it from the services store.
 */
export const useStageDisplayStore = defineStore('stageDisplay', () => {
  const isOpen = ref(false)
  let stopClosedListener: UnlistenFn | null = null
  // Every open replaces the stage window before it; only the latest one's answer counts.
  let latestOpen = 0

  function listenForClosed(): void {
    stopClosedListener ??= listenQuietly(STAGE_CLOSED_EVENT, handleClosed)
  }

  function stopListeningForClosed(): void {
    stopClosedListener?.()
    stopClosedListener = null
  }

  function handleClosed(): void {
    stopListeningForClosed()
    isOpen.value = false
  }

  /** A failed open may have closed the window it replaced: closing what is left makes that true. */
  async function endFailedOpen(): Promise<void> {
    listenForClosed()
    try {
      await closeStageWindow()
    } catch {
      return // a window the host cannot close announces its end later
    }
    handleClosed()
  }

  async function openInShell(monitorIndex: number): Promise<void> {
    // The end of the window this open replaces is announced while the open runs.
    stopListeningForClosed()
    const open = ++latestOpen
    try {
      await openStageWindow(monitorIndex)
    } catch (error) {
      if (open === latestOpen) await endFailedOpen()
      throw windowFailure(error, 'The stage display could not be opened.')
    }
    if (open !== latestOpen) return
    listenForClosed()
    isOpen.value = true
  }

  /**
   * Opens the stage display on a monitor. Outside the desktop app it opens in a browser
   * window of its own, which the operator moves and closes like any other.
   */
  async function open(monitorIndex: number): Promise<void> {
    if (isDesktopShell) return openInShell(monitorIndex)
    if (window.open(STAGE_WINDOW_URL, BROWSER_STAGE_TARGET, 'popup') === null) {
      throw windowFailure(null, 'The browser did not allow the stage display window.')
    }
  }

  async function close(): Promise<void> {
    if (!isDesktopShell || !isOpen.value) return
    try {
      await closeStageWindow()
    } catch (error) {
      throw windowFailure(error, 'The stage display could not be closed.')
    }
    handleClosed()
  }

  onScopeDispose(stopListeningForClosed)

  return { isOpen, open, close }
})
