import { serviceErrorText } from '@/services/serviceErrors'

/**
 * A failed operation with the text its user should read. The store that ran the operation
 * makes it, once; screens show its message beside the action and never parse the cause again.
 */
export class ActionFailure extends Error {
  constructor(text: string, cause: unknown) {
    super(text, { cause })
    this.name = 'ActionFailure'
  }
}

/** The service's own explanation when it sent one, else the operation's fixed text. */
export function actionFailure(cause: unknown, fallback: string): ActionFailure {
  return cause instanceof ActionFailure
    ? cause
    : new ActionFailure(serviceErrorText(cause) ?? fallback, cause)
}

/** The text of a failure a store explained; undefined for anything else. */
export function failureText(failure: unknown): string | undefined {
  return failure instanceof ActionFailure ? failure.message : undefined
}
