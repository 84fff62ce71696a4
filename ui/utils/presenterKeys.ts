/** The keys that drive a presentation, shared by the operator screen and the display window. */

/** `blank` turns the screen black; `clearText` hides the text and keeps the background. */
export type PresenterKeyAction = 'next' | 'prev' | 'blank' | 'clearText' | 'close'

const KEY_ACTIONS: Readonly<Record<string, PresenterKeyAction>> = {
  ArrowRight: 'next',
  ArrowDown: 'next',
  PageDown: 'next',
  ' ': 'next',
  Enter: 'next',
  ArrowLeft: 'prev',
  ArrowUp: 'prev',
  PageUp: 'prev',
  Backspace: 'prev',
  b: 'blank',
  B: 'blank',
  '.': 'blank',
  c: 'clearText',
  C: 'clearText',
  Escape: 'close',
}

/** What a key does to the presentation, or null when it does nothing. */
export function presenterKeyAction(key: string): PresenterKeyAction | null {
  return Object.hasOwn(KEY_ACTIONS, key) ? KEY_ACTIONS[key]! : null
}

export interface OperatorKeyPress {
  key: string
  ctrlKey: boolean
  altKey: boolean
  metaKey: boolean
  defaultPrevented: boolean
  target: EventTarget | null
  /** A modal dialog is open somewhere in the document: keys are its own. */
  modalOpen?: boolean
}

const TYPING_TARGETS = 'input, textarea, select, [contenteditable]:not([contenteditable="false"])'
const DIALOGS = '[role="dialog"], [role="alertdialog"], dialog'
// Space and Enter on a focused control press that control; they must not also step.
const PRESSABLE_TARGETS = 'button, a[href], summary, [role="button"], [role="tab"]'

function closestMatch(target: EventTarget | null, selector: string): boolean {
  return target instanceof Element && target.closest(selector) !== null
}

/**
 * The operator screen's reading of a key: the display's table, except while typing, inside a
 * dialog, with a modifier held (shortcuts of the app and the system), or when already handled.
 */
export function operatorKeyAction(press: OperatorKeyPress): PresenterKeyAction | null {
  if (press.defaultPrevented || press.ctrlKey || press.altKey || press.metaKey) return null
  if (press.modalOpen === true) return null
  if (closestMatch(press.target, TYPING_TARGETS) || closestMatch(press.target, DIALOGS)) {
    return null
  }
  const action = presenterKeyAction(press.key)
  const pressesControl =
    (press.key === ' ' || press.key === 'Enter') && closestMatch(press.target, PRESSABLE_TARGETS)
  return pressesControl ? null : action
}

/** A step the display window asks the operator's store to take. */
export type PresenterStep = Exclude<PresenterKeyAction, 'close'>

export interface StepRequest {
  type: 'step'
  step: PresenterStep
}

export const stepRequest = (step: PresenterStep): StepRequest => ({ type: 'step', step })

const STEPS: readonly string[] = ['next', 'prev', 'blank', 'clearText'] satisfies PresenterStep[]

/** The step a channel message asks for, or null when it is not a step request. */
export function readStepRequest(message: unknown): PresenterStep | null {
  if (typeof message !== 'object' || message === null) return null
  const { type, step } = message as Record<string, unknown>
  return type === 'step' && typeof step === 'string' && STEPS.includes(step)
    ? (step as PresenterStep)
    : null
}
