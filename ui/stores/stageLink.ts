import { readLiveStatus, type LiveStatus } from '@/utils/liveStatus'
import { stepRequest, type PresenterStep } from '@/utils/presenterKeys'
import { openDisplayChannel } from './presenterChannel'

/**
 * The stage display's way to the operator's window, on the display channel: a stage window
 * that is ready asks for the status, and the operator sends the whole status again whenever it
 * changes. A status is small (texts and the running order's titles), so it always goes whole.
 */

const STAGE_READY_NOTICE = { type: 'stage-ready' } as const

interface StageStatusMessage {
  type: 'stage-status'
  status: LiveStatus
}

const fieldsOf = (message: unknown): Record<string, unknown> =>
  typeof message === 'object' && message !== null ? (message as Record<string, unknown>) : {}

const isReadyNotice = (message: unknown) => fieldsOf(message).type === STAGE_READY_NOTICE.type

function readStatusMessage(message: unknown): LiveStatus | null {
  const { type, status } = fieldsOf(message)
  return type === 'stage-status' ? readLiveStatus(status) : null
}

export interface StageOperatorLink {
  /** The status changed: every stage window gets it. */
  send(): void
  close(): void
}

/** The operator's end: answers a ready stage and sends each change. */
export function openStageOperatorLink(status: () => LiveStatus): StageOperatorLink {
  const channel = openDisplayChannel((message) => {
    if (isReadyNotice(message)) send()
  })
  function send(): void {
    const message: StageStatusMessage = { type: 'stage-status', status: status() }
    channel.post(message)
  }
  return { send, close: () => channel.close() }
}

export interface StageLink {
  /** Passes a presenter key pressed on the stage to the operator's presentation. */
  requestStep(step: PresenterStep): void
  close(): void
}

/** The stage window's end: announces itself ready at once and takes each status. */
export function openStageLink(onStatus: (status: LiveStatus) => void): StageLink {
  const channel = openDisplayChannel((message) => {
    const status = readStatusMessage(message)
    if (status !== null) onStatus(status)
  })
  channel.post(STAGE_READY_NOTICE)
  return {
    requestStep: (step) => channel.post(stepRequest(step)),
    close: () => channel.close(),
  }
}
