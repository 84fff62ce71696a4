import type { LiveStatus } from './liveStatus'

/**
 * The actions a phone or a control client asks of the presentation, as the host hands them to
 * the main window, and the rules for carrying them out. Items and slides count from 0.
 */
export type RemoteCommand =
  | { action: 'next' | 'previous' }
  | { action: 'blank'; state: BlankState }
  | { action: 'goto'; item: number; slide: number }
  | { action: 'message'; text: string }

export type BlankState = 'on' | 'off' | 'toggle'

/** A command as it arrived: what to do, or why it cannot be done; null when it cannot be answered. */
export type RemoteRequest =
  { requestId: string; command: RemoteCommand } | { requestId: string; error: string }

/** What the presentation offers a remote; `status` is what is live now. */
export interface RemotePresentation {
  readonly status: LiveStatus
  next(): void
  previous(): void
  setBlanked(blanked: boolean): void
  /** `index` is a position in the presentation's whole slide list. */
  goTo(index: number): void
  setStageMessage(text: string): void
}

export const NOTHING_LIVE = 'Nothing is live.'

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null

const isIndex = (value: unknown): value is number =>
  typeof value === 'number' && Number.isInteger(value) && value >= 0

function readCommand(payload: Record<string, unknown>): RemoteCommand | string {
  const { action } = payload
  if (action === 'next' || action === 'previous') return { action }
  if (action === 'blank') {
    const state = payload.state ?? 'toggle'
    if (state === 'on' || state === 'off' || state === 'toggle') return { action, state }
    return 'Blank takes the state "on", "off" or "toggle".'
  }
  if (action === 'goto') {
    const item = payload.item
    const slide = payload.slide ?? 0
    if (!isIndex(item)) return 'Go to needs an item number (0 is the first item).'
    if (!isIndex(slide)) return 'Go to needs a slide number (0 is the first slide).'
    return { action, item, slide }
  }
  if (action === 'message') {
    const text = payload.text ?? ''
    return typeof text === 'string' ? { action, text } : 'The stage message must be text.'
  }
  return `"${String(action)}" is not an action Kovalin knows.`
}

/** Reads the host's event payload; null when it has no request id to answer. */
export function readRemoteRequest(payload: unknown): RemoteRequest | null {
  if (!isRecord(payload) || typeof payload.requestId !== 'string') return null
  const command = readCommand(payload)
  return typeof command === 'string'
    ? { requestId: payload.requestId, error: command }
    : { requestId: payload.requestId, command }
}

/** Where each item's slides start in the whole list; a presentation without a service is one item. */
function itemStarts(status: LiveStatus): { start: number; count: number }[] {
  if (status.items.length === 0) return [{ start: 0, count: status.slide?.count ?? 0 }]
  let start = 0
  return status.items.map(({ slideCount }) => {
    const range = { start, count: slideCount }
    start += slideCount
    return range
  })
}

/** The position in the whole slide list of slide `slide` of item `item`, or why there is none. */
export function gotoIndex(status: LiveStatus, item: number, slide: number): number | string {
  if (!status.live) return NOTHING_LIVE
  const range = itemStarts(status)[item]
  if (range === undefined) return `There is no item ${item}.`
  if (range.count === 0) return `Item ${item} has no slides.`
  if (slide >= range.count) return `Item ${item} has no slide ${slide}.`
  return range.start + slide
}

/** Carries out a command; answers why it could not be done, or null when it was. */
export function runRemoteCommand(
  command: RemoteCommand,
  presentation: RemotePresentation,
): string | null {
  // The stage message is for the platform, whether or not anything is shown yet.
  if (command.action === 'message') {
    presentation.setStageMessage(command.text)
    return null
  }
  const status = presentation.status
  if (!status.live) return NOTHING_LIVE
  switch (command.action) {
    case 'next':
      presentation.next()
      return null
    case 'previous':
      presentation.previous()
      return null
    case 'blank':
      presentation.setBlanked(command.state === 'toggle' ? !status.blanked : command.state === 'on')
      return null
    case 'goto': {
      const index = gotoIndex(status, command.item, command.slide)
      if (typeof index === 'string') return index
      presentation.goTo(index)
      return null
    }
  }
}
