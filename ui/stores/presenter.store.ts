import { defineStore } from 'pinia'
import { computed, onScopeDispose, reactive, ref, toRaw } from 'vue'
import { isOffline } from '@/env'
import type { UnlistenFn } from '@/shell'
import {
  displayStateOf,
  isSlideIndex,
  nextStep,
  progressPercent,
  readDisplayNotice,
  startPosition,
  verseToPush,
  type PresenterDisplayState,
  type PresenterSlide,
} from '@/utils/presenterSlides'
import {
  DISPLAY_CLOSED_EVENT,
  DISPLAY_READY_EVENT,
  DISPLAY_STATE_EVENT,
  DISPLAY_WINDOW_LABEL,
  openDisplayChannel,
} from './presenterChannel'
import {
  closePresenterWindow,
  emitQuietly,
  isDesktopShell,
  listenQuietly,
  openPresenterWindow,
  watchMinimised,
} from './presenterHost'
import { readStepRequest, type PresenterStep } from '@/utils/presenterKeys'

export type { PresenterDisplayState, PresenterSlide } from '@/utils/presenterSlides'

export interface LoadSlidesOptions {
  clearOnDisplayClose?: boolean
  /** Keeps a blanked screen blank: new content is not a reason to show it. */
  keepBlanked?: boolean
}

/** Sends the live verse of a plan's presentation to the collaboration hub. */
export type VersePush = (planId: string, verseRef: string) => Promise<unknown>

// A display that starts late, or misses the ready notice, still gets the state.
const REPUBLISH_DELAYS_MS = [250, 750, 1500, 3000] as const

interface PresenterSession {
  planId: string | null
  slides: PresenterSlide[]
  currentIndex: number
  isFullscreen: boolean
  displayWindowOpen: boolean
  overlayOpen: boolean
}

export const usePresenterStore = defineStore('presenter', () => {
  const session = reactive<PresenterSession>({
    planId: null,
    slides: [],
    currentIndex: 0,
    isFullscreen: false,
    displayWindowOpen: false,
    overlayOpen: false,
  })
  const isBlanked = ref(false)
  let clearOnClose = false
  let isMirror = false
  let versePush: VersePush | null = null

  const currentSlide = computed(() => session.slides[session.currentIndex] ?? null)
  const hasNext = computed(() => session.currentIndex < session.slides.length - 1)
  const hasPrev = computed(() => session.currentIndex > 0)
  const progress = computed(() => progressPercent(session.currentIndex, session.slides.length))

  const channel = openDisplayChannel(onChannelMessage)
  onScopeDispose(() => channel.close())

  function syncDisplayState(): void {
    // Raw slides: a reactive proxy nested in a notation slide cannot cross the channel.
    const state = displayStateOf(
      toRaw(session.slides),
      session.currentIndex,
      isBlanked.value,
      session.planId,
    )
    channel.post(state)
    if (isDesktopShell) emitQuietly(DISPLAY_STATE_EVENT, state, DISPLAY_WINDOW_LABEL)
  }

  function pushVerse(): void {
    const verseRef = verseToPush({
      slide: currentSlide.value,
      planId: session.planId,
      offline: isOffline(),
    })
    if (verseRef === null || versePush === null || session.planId === null) return
    versePush(session.planId, verseRef).catch(() => undefined)
  }

  function moveTo(index: number): void {
    session.currentIndex = index
    isBlanked.value = false
    pushVerse()
    syncDisplayState()
  }

  // Every choice of what to present counts; slides that arrive for an older one are dropped.
  let latestChoice = 0

  /**
   * Starts an operator's choice whose slides come later (a chapter, a pack song): answers
   * whether it is still the latest choice, in any panel, once they have come.
   */
  function startChoice(): () => boolean {
    const choice = ++latestChoice
    return () => choice === latestChoice
  }

  function loadSlides(
    slides: PresenterSlide[],
    planId: string | null = null,
    startIndex = 0,
    options: LoadSlidesOptions = {},
  ): void {
    latestChoice += 1
    session.currentIndex = startPosition(slides.length, startIndex)
    session.slides = slides
    session.planId = planId
    isBlanked.value = isBlanked.value && options.keepBlanked === true
    clearOnClose = options.clearOnDisplayClose === true
    syncDisplayState()
  }

  function emptyPresentation(): void {
    session.slides = []
    session.currentIndex = 0
    session.planId = null
    clearOnClose = false
  }

  function clearSlides(): void {
    latestChoice += 1
    emptyPresentation()
    isBlanked.value = false
    syncDisplayState()
  }

  function next(): void {
    const step = nextStep(isBlanked.value, session.currentIndex, session.slides.length)
    if (step === 'unblank') {
      isBlanked.value = false
      syncDisplayState()
    } else if (step === 'move') {
      moveTo(session.currentIndex + 1)
    }
  }

  function prev(): void {
    if (hasPrev.value) moveTo(session.currentIndex - 1)
  }

  function goTo(index: number): void {
    if (isSlideIndex(index, session.slides.length)) moveTo(index)
  }

  function toggleBlank(): void {
    isBlanked.value = !isBlanked.value
    syncDisplayState()
  }

  function openOverlay(): void {
    isBlanked.value = false
    session.displayWindowOpen = false
    session.overlayOpen = true
    syncDisplayState()
  }

  async function toggleFullscreen(): Promise<void> {
    const entering = !session.isFullscreen
    try {
      if (entering) await document.documentElement.requestFullscreen()
      else await document.exitFullscreen()
      session.isFullscreen = entering
    } catch {
      // The document refused; the flag keeps saying what is true.
    }
  }

  /** Lets the collaboration client receive the verse after each move of a plan's presentation. */
  function setVersePush(push: VersePush | null): void {
    versePush = push
  }

  // --- The display target's life cycle -------------------------------------------------

  let noticeListeners: UnlistenFn[] | null = null
  // Replacing an open display closes the old window while the new one opens: its closed
  // notice belongs to the old window and must not end the new one.
  let opensInFlight = 0
  let minimiseWatch: Promise<UnlistenFn | null> | null = null

  function listenForNotices(): void {
    if (noticeListeners !== null) return
    noticeListeners = [
      listenQuietly(DISPLAY_READY_EVENT, syncDisplayState),
      listenQuietly(DISPLAY_CLOSED_EVENT, onClosedNotice),
    ]
  }

  function stopListeningForNotices(): void {
    noticeListeners?.forEach((unlisten) => unlisten())
    noticeListeners = null
  }

  function onClosedNotice(): void {
    if (opensInFlight === 0) handleDisplayClosed()
  }

  function takeStep(step: PresenterStep): void {
    if (step === 'next') next()
    else if (step === 'prev') prev()
    else toggleBlank()
  }

  function onChannelMessage(message: unknown): void {
    // The display's keys act on the one presentation, here; a mirror never acts on them.
    const step = readStepRequest(message)
    if (step !== null && !isMirror) takeStep(step)
    const notice = readDisplayNotice(message)
    if (notice === 'ready' && session.slides.length > 0) syncDisplayState()
    if (notice === 'closed') onClosedNotice()
  }

  async function startMinimiseWatch(): Promise<void> {
    minimiseWatch ??= watchMinimised(closeOnMinimise).catch(() => null)
    await minimiseWatch
    if (!session.displayWindowOpen) stopMinimiseWatch()
  }

  function stopMinimiseWatch(): void {
    const watch = minimiseWatch
    minimiseWatch = null
    void watch?.then((stop) => stop?.())
  }

  function closeOnMinimise(): void {
    closeDisplayWindow().catch((error: unknown) => {
      console.error('[Kovalin Error]', error, 'closing the display after a minimise')
    })
  }

  function handleDisplayClosed(): void {
    stopMinimiseWatch()
    stopListeningForNotices()
    session.overlayOpen = false
    session.displayWindowOpen = false
    isBlanked.value = false
    if (clearOnClose) emptyPresentation()
    syncDisplayState()
  }

  /**
   * A failed open may have closed the display it was replacing, or left a half-made window:
   * closing whatever is there makes "no display" true. A window the host cannot close is
   * still open, and its closed notice ends it later.
   */
  async function endFailedOpen(): Promise<void> {
    try {
      await closePresenterWindow()
    } catch {
      return
    }
    handleDisplayClosed()
  }

  async function openWindowInShell(monitorIndex: number): Promise<void> {
    listenForNotices()
    opensInFlight += 1
    try {
      await openPresenterWindow(monitorIndex)
    } catch (error) {
      await endFailedOpen()
      throw error
    } finally {
      opensInFlight -= 1
    }
    // The old window's closed notice may have stopped the listeners meanwhile.
    listenForNotices()
    session.displayWindowOpen = true
    await startMinimiseWatch()
    syncDisplayState()
    for (const delay of REPUBLISH_DELAYS_MS) setTimeout(syncDisplayState, delay)
  }

  async function openDisplayWindow(monitorIndex = 0): Promise<void> {
    isBlanked.value = false
    if (isDesktopShell) return openWindowInShell(monitorIndex)
    session.overlayOpen = true
    syncDisplayState()
  }

  async function closeDisplayWindow(): Promise<void> {
    stopMinimiseWatch()
    if (isDesktopShell && session.displayWindowOpen) await closePresenterWindow()
    stopListeningForNotices()
    handleDisplayClosed()
  }

  function closeOverlay(): void {
    stopMinimiseWatch()
    handleDisplayClosed()
  }

  /** Marks this store as the display window's copy: it takes steps from no one. */
  function becomeMirror(): void {
    isMirror = true
  }

  /** The display window's mirror takes the operator's state; it never talks to the hub. */
  function applyDisplayState(state: PresenterDisplayState): void {
    session.slides = state.slides.map((slide) => ({ ...slide }))
    session.currentIndex = state.currentIndex
    session.planId = null
    isBlanked.value = state.isBlanked
  }

  return {
    session,
    isBlanked,
    currentSlide,
    hasNext,
    hasPrev,
    progress,
    startChoice,
    loadSlides,
    clearSlides,
    next,
    prev,
    goTo,
    toggleBlank,
    openOverlay,
    toggleFullscreen,
    setVersePush,
    openDisplayWindow,
    closeDisplayWindow,
    closeOverlay,
    applyDisplayState,
    becomeMirror,
    syncDisplayState,
  }
})
