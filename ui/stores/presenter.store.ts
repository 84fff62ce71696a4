import { defineStore } from 'pinia'
import { computed, onScopeDispose, reactive, ref, toRaw } from 'vue'
import { isOffline } from '@/env'
import type { UnlistenFn } from '@/shell'
import {
  isSlideIndex,
  nextStep,
  progressPercent,
  stageMessageText,
  startPosition,
  verseToPush,
  type DisplayStep,
  type PresenterDisplayState,
  type PresenterSlide,
} from '@/utils/presenterSlides'
import type { PresenterStep } from '@/utils/presenterKeys'
import { DISPLAY_CLOSED_EVENT } from './presenterChannel'
import {
  closePresenterWindow,
  isDesktopShell,
  listenQuietly,
  openPresenterWindow,
  watchMinimised,
  windowFailure,
} from './presenterHost'
import { openOperatorLink, type OperatorLink } from './presenterLink'
import { readDisplayEnd } from '@/utils/displayReconnect'

export type { PresenterDisplayState, PresenterSlide } from '@/utils/presenterSlides'

export interface LoadSlidesOptions {
  clearOnDisplayClose?: boolean
  /** Keeps a blanked screen blank: new content is not a reason to show it. */
  keepBlanked?: boolean
}

/** Sends the live verse of a plan's presentation to the collaboration hub. */
export type VersePush = (planId: string, verseRef: string) => Promise<unknown>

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
  /** The reading plan whose members follow the verses presented from now on; null for none. */
  const sharedPlanId = ref<string | null>(null)
  // The text is gone and the background stays: for a logo or picture behind the words.
  const textHidden = ref(false)
  /** A line for the people on the platform ("Two minutes"); '' when there is none. */
  const stageMessage = ref('')
  let clearOnClose = false
  let versePush: VersePush | null = null

  const currentSlide = computed(() => session.slides[session.currentIndex] ?? null)
  const hasNext = computed(() => session.currentIndex < session.slides.length - 1)
  const hasPrev = computed(() => session.currentIndex > 0)
  const progress = computed(() => progressPercent(session.currentIndex, session.slides.length))

  // The display window's own copy of this store drops its link when it becomes a mirror.
  let link: OperatorLink | null = openOperatorLink(snapshot, takeStep)
  onScopeDispose(() => link?.close())

  function snapshot() {
    return {
      // Raw slides: a reactive proxy nested in a notation slide cannot cross the channel.
      slides: toRaw(session.slides),
      currentIndex: session.currentIndex,
      isBlanked: isBlanked.value,
      textHidden: textHidden.value,
      planId: session.planId,
    }
  }

  const publishSlides = () => link?.sendSlides()
  const publishStep = () => link?.sendStep()

  function pushVerse(): void {
    const verseRef = verseToPush({
      slide: currentSlide.value,
      planId: session.planId,
      offline: isOffline(),
    })
    if (verseRef === null || versePush === null || session.planId === null) return
    versePush(session.planId, verseRef).catch(() => undefined)
  }

  function showScreen(): void {
    isBlanked.value = false
    textHidden.value = false
  }

  function moveTo(index: number): void {
    session.currentIndex = index
    showScreen()
    pushVerse()
    publishStep()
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
    textHidden.value = textHidden.value && options.keepBlanked === true
    clearOnClose = options.clearOnDisplayClose === true
    publishSlides()
  }

  function shareWithPlan(planId: string | null): void {
    sharedPlanId.value = planId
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
    showScreen()
    publishSlides()
  }

  function next(): void {
    const hidden = isBlanked.value || textHidden.value
    const step = nextStep(hidden, session.currentIndex, session.slides.length)
    if (step === 'unblank') {
      showScreen()
      publishStep()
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
    const blanking = !isBlanked.value
    showScreen()
    isBlanked.value = blanking
    publishStep()
  }

  function toggleTextHidden(): void {
    const hiding = !textHidden.value
    showScreen()
    textHidden.value = hiding
    publishStep()
  }

  function openOverlay(): void {
    showScreen()
    session.displayWindowOpen = false
    session.overlayOpen = true
    publishStep()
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

  /** Sends a line to the stage display; blank text takes the message away. */
  function setStageMessage(text: string): void {
    stageMessage.value = stageMessageText(text)
  }

  /** Lets the collaboration client receive the verse after each move of a plan's presentation. */
  function setVersePush(push: VersePush | null): void {
    versePush = push
  }

  // --- The display target's life cycle -------------------------------------------------

  let stopClosedListener: UnlistenFn | null = null
  let minimiseWatch: Promise<UnlistenFn | null> | null = null
  // Every open replaces the display before it; only the latest one's window is watched.
  let latestOpen = 0

  // The host's window event is the one word that a display window has gone.
  function listenForClosed(): void {
    stopClosedListener ??= listenQuietly(DISPLAY_CLOSED_EVENT, (payload) =>
      handleDisplayClosed(readDisplayEnd(payload).type === 'disconnected'),
    )
  }

  function stopListeningForClosed(): void {
    stopClosedListener?.()
    stopClosedListener = null
  }

  /** A presenter key's step on the one presentation, from the display or the main window. */
  function takeStep(step: PresenterStep): void {
    if (step === 'next') next()
    else if (step === 'prev') prev()
    else if (step === 'clearText') toggleTextHidden()
    else toggleBlank()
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

  /** A display lost with its monitor keeps the presentation, to go on when the monitor returns. */
  function handleDisplayClosed(keepPresentation = false): void {
    stopMinimiseWatch()
    stopListeningForClosed()
    session.overlayOpen = false
    session.displayWindowOpen = false
    showScreen()
    if (clearOnClose && !keepPresentation) {
      emptyPresentation()
      publishSlides()
    } else {
      publishStep()
    }
  }

  /**
   * A failed open may have closed the display it was replacing, or left a half-made window:
   * closing whatever is there makes "no display" true. A window the host cannot close is
   * still open, and its closed event ends it later.
   */
  async function endFailedOpen(): Promise<void> {
    listenForClosed()
    try {
      await closePresenterWindow()
    } catch {
      return
    }
    handleDisplayClosed()
  }

  async function openWindowInShell(monitorIndex: number): Promise<void> {
    // The host announces the end of the display this open replaces while the open runs: that
    // window is not the one being opened, so nobody listens until the latest open has answered.
    stopListeningForClosed()
    const open = ++latestOpen
    try {
      await openPresenterWindow(monitorIndex)
    } catch (error) {
      if (open === latestOpen) await endFailedOpen()
      throw windowFailure(error, 'The display window could not be opened.')
    }
    if (open !== latestOpen) return
    listenForClosed()
    session.displayWindowOpen = true
    // The display asks for the slides itself once its page is ready.
    await startMinimiseWatch()
  }

  async function openDisplayWindow(monitorIndex = 0): Promise<void> {
    showScreen()
    if (isDesktopShell) return openWindowInShell(monitorIndex)
    session.overlayOpen = true
    publishStep()
  }

  async function closeDisplayWindow(): Promise<void> {
    stopMinimiseWatch()
    // A window the host cannot close is still open: its closed event must still be heard.
    if (isDesktopShell && session.displayWindowOpen) {
      await closePresenterWindow().catch((error: unknown) => {
        throw windowFailure(error, 'The display window could not be closed.')
      })
    }
    handleDisplayClosed()
  }

  function closeOverlay(): void {
    stopMinimiseWatch()
    handleDisplayClosed()
  }

  /** Marks this store as the display window's copy: it neither sends nor takes steps. */
  function becomeMirror(): void {
    link?.close()
    link = null
  }

  /** The display window's mirror takes the operator's state; it never talks to the hub. */
  function applyDisplayState(state: PresenterDisplayState): void {
    session.slides = state.slides.map((slide) => ({ ...slide }))
    applyDisplayStep(state)
    session.planId = null
  }

  /** The mirror follows a move or a blank on the slides it holds. */
  function applyDisplayStep(
    step: Pick<DisplayStep, 'currentIndex' | 'isBlanked' | 'textHidden'>,
  ): void {
    session.currentIndex = step.currentIndex
    isBlanked.value = step.isBlanked
    textHidden.value = step.textHidden
  }

  return {
    session,
    isBlanked,
    textHidden,
    stageMessage,
    setStageMessage,
    currentSlide,
    hasNext,
    hasPrev,
    progress,
    startChoice,
    sharedPlanId,
    shareWithPlan,
    loadSlides,
    clearSlides,
    next,
    prev,
    goTo,
    toggleBlank,
    toggleTextHidden,
    takeStep,
    openOverlay,
    toggleFullscreen,
    setVersePush,
    openDisplayWindow,
    closeDisplayWindow,
    closeOverlay,
    applyDisplayState,
    applyDisplayStep,
    becomeMirror,
  }
})
