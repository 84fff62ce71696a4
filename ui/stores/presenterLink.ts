import {
  readDisplayStep,
  readDisplayState,
  readReadyNotice,
  type DisplayStep,
  type PresenterDisplayState,
  type PresenterSlide,
} from '@/utils/presenterSlides'
import { readStepRequest, stepRequest, type PresenterStep } from '@/utils/presenterKeys'
import { openDisplayChannel, READY_NOTICE } from './presenterChannel'

/**
 * The one way between the operator's window and the display window: the broadcast channel,
 * which every view of the shared web context hears. A display's ready notice is answered with
 * the full state; after that only what changed goes: the slide list once per load under a new
 * version, and each step as index, blank flags and version, so a step stays small whatever the
 * slides hold. A display that meets a version it does not hold asks again with its ready notice.
 */

/** What the operator presents, as the link reads it when it sends. */
export interface OperatorSnapshot {
  slides: readonly PresenterSlide[]
  currentIndex: number
  isBlanked: boolean
  textHidden: boolean
  planId: string | null
}

export interface OperatorLink {
  /** New slides: a new version, sent with the full state. */
  sendSlides(): void
  /** A move or a blank on the slides of the current version. */
  sendStep(): void
  close(): void
}

// Versions start at random so that a reloaded operator never reuses one a display still holds.
const firstVersion = () => Math.floor(Math.random() * 2 ** 30)

export function openOperatorLink(
  snapshot: () => OperatorSnapshot,
  onStepRequest: (step: PresenterStep) => void,
): OperatorLink {
  let version = firstVersion()

  const channel = openDisplayChannel((message) => {
    const step = readStepRequest(message)
    if (step !== null) onStepRequest(step)
    if (readReadyNotice(message)) sendFullState()
  })

  function sendFullState(): void {
    const { slides, currentIndex, isBlanked, textHidden, planId } = snapshot()
    const state: PresenterDisplayState = {
      type: 'state',
      version,
      slides: slides.map((slide) => ({ ...slide })),
      currentIndex,
      isBlanked,
      textHidden,
      planId,
    }
    channel.post(state)
  }

  function sendStep(): void {
    const { currentIndex, isBlanked, textHidden } = snapshot()
    const step: DisplayStep = { type: 'position', version, currentIndex, isBlanked, textHidden }
    channel.post(step)
  }

  return {
    sendSlides() {
      version += 1
      sendFullState()
    },
    sendStep,
    close: () => channel.close(),
  }
}

export interface DisplayLinkHandlers {
  onState(state: PresenterDisplayState): void
  onStep(step: DisplayStep): void
}

export interface DisplayLink {
  /** Passes a key pressed on the display to the operator's presentation. */
  requestStep(step: PresenterStep): void
  close(): void
}

/** The display's end: announces itself ready at once and applies what arrives. */
export function openDisplayLink(handlers: DisplayLinkHandlers): DisplayLink {
  let heldVersion: number | null = null

  const channel = openDisplayChannel((message) => {
    const state = readDisplayState(message)
    if (state !== null) {
      heldVersion = state.version
      handlers.onState(state)
      return
    }
    const step = readDisplayStep(message)
    if (step === null) return
    if (step.version === heldVersion) handlers.onStep(step)
    else channel.post(READY_NOTICE)
  })
  channel.post(READY_NOTICE)

  return {
    requestStep: (step) => channel.post(stepRequest(step)),
    close: () => channel.close(),
  }
}
