/** One running request at a time: a new start cancels the one before, whose answer then counts for nothing. */
export interface LatestRequestTicket {
  signal: AbortSignal
  /** True while no later start or cancel has superseded this request. */
  isCurrent(): boolean
}

export interface LatestRequest {
  start(): LatestRequestTicket
  cancel(): void
}

export function createLatestRequest(): LatestRequest {
  let current: AbortController | null = null

  function cancel(): void {
    current?.abort()
    current = null
  }

  function start(): LatestRequestTicket {
    cancel()
    const controller = new AbortController()
    current = controller
    return { signal: controller.signal, isCurrent: () => current === controller }
  }

  return { start, cancel }
}
