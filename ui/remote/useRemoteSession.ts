import { onScopeDispose, ref, shallowRef } from 'vue'
import type { LiveStatus } from '@/utils/liveStatus'
import {
  eventsAddress,
  fetchStatus,
  pair,
  sendAction,
  statusEvent,
  type ApiAnswer,
  type RemoteAction,
} from './remoteApi'

export type RemotePhase = 'checking' | 'pairing' | 'paired' | 'unreachable'

export const FORGOTTEN = 'This device was forgotten. Enter the new code.'

// Reconnecting waits a little longer each time the server stays away, up to this.
const LONGEST_WAIT_MS = 5000

/**
 * The phone's session with Kovalin: pairing, the live status as the server pushes it, and the
 * actions sent back. A refusal of the device at any moment brings the code form back.
 */
export function useRemoteSession(location: Pick<Location, 'protocol' | 'host'> = window.location) {
  const phase = ref<RemotePhase>('checking')
  const status = shallowRef<LiveStatus | null>(null)
  const connected = ref(false)
  /** What the operator of the phone should read: a refused action, an unreachable server. */
  const notice = ref<string | null>(null)
  const pairing = ref(false)
  /** Seconds before another code may be tried, after too many wrong ones. */
  const pairWait = ref(0)

  let socket: WebSocket | null = null
  let retryTimer: ReturnType<typeof setTimeout> | null = null
  let waitTimer: ReturnType<typeof setInterval> | null = null
  // The first look after a lost connection is at once: a forgotten device hears it then.
  let retryWait = 0

  function stopEvents(): void {
    if (retryTimer !== null) clearTimeout(retryTimer)
    retryTimer = null
    const open = socket
    socket = null
    open?.close()
    connected.value = false
  }

  function unpaired(text: string | null): void {
    stopEvents()
    phase.value = 'pairing'
    notice.value = text
  }

  function apply(answer: ApiAnswer, onFailure: 'notice' | 'unreachable'): void {
    if (answer.kind === 'unpaired') {
      unpaired(phase.value === 'checking' ? null : FORGOTTEN)
    } else if (answer.kind === 'failed') {
      notice.value = answer.error
      if (onFailure === 'unreachable') phase.value = 'unreachable'
    } else {
      if (answer.status !== null) status.value = answer.status
      notice.value = null
      if (phase.value !== 'paired') {
        phase.value = 'paired'
        listen()
      }
    }
  }

  function scheduleReconnect(): void {
    retryTimer = setTimeout(() => {
      retryTimer = null
      void reconnect()
    }, retryWait)
    retryWait = Math.min(Math.max(retryWait * 2, 500), LONGEST_WAIT_MS)
  }

  // A closed connection may mean the device was forgotten: the status request tells.
  async function reconnect(): Promise<void> {
    const answer = await fetchStatus()
    if (phase.value !== 'paired') return
    if (answer.kind === 'unpaired') unpaired(FORGOTTEN)
    else if (answer.kind === 'failed') scheduleReconnect()
    else {
      if (answer.status !== null) status.value = answer.status
      listen()
    }
  }

  function listen(): void {
    const opened = new WebSocket(eventsAddress(location))
    socket = opened
    opened.onopen = () => {
      connected.value = socket === opened
      retryWait = 0
    }
    opened.onmessage = (event: MessageEvent) => {
      const next = statusEvent(event.data)
      if (next !== null && socket === opened) status.value = next
    }
    opened.onclose = () => {
      if (socket !== opened) return
      socket = null
      connected.value = false
      if (phase.value === 'paired') scheduleReconnect()
    }
  }

  async function start(): Promise<void> {
    apply(await fetchStatus(), 'unreachable')
  }

  function countDown(seconds: number): void {
    pairWait.value = seconds
    if (waitTimer !== null) clearInterval(waitTimer)
    waitTimer = setInterval(() => {
      pairWait.value = Math.max(pairWait.value - 1, 0)
      if (pairWait.value === 0 && waitTimer !== null) clearInterval(waitTimer)
    }, 1000)
  }

  async function pairWith(code: string, name: string): Promise<void> {
    pairing.value = true
    try {
      const answer = await pair(code, name)
      if (answer.kind === 'refused') {
        notice.value = answer.error
        if (answer.retryAfter) countDown(answer.retryAfter)
        return
      }
      phase.value = 'checking'
      apply(await fetchStatus(), 'unreachable')
    } finally {
      pairing.value = false
    }
  }

  async function act(action: RemoteAction): Promise<void> {
    apply(await sendAction(action), 'notice')
  }

  onScopeDispose(() => {
    stopEvents()
    if (waitTimer !== null) clearInterval(waitTimer)
  })

  return { phase, status, connected, notice, pairing, pairWait, start, pairWith, act }
}
