import type { HubConnection, HubConnectionState } from '@microsoft/signalr'
import { apiBaseUrl } from '@/settings'
import { isAccessTokenValid } from './accessToken'
import { renewSession } from './apiClient'
import { tokenStore } from './tokenStore'

export const HUB_PATH = '/hubs/collaboration'

/** After a lost connection; once the fifth retry fails the client stays disconnected. */
export const RECONNECT_DELAYS_MS = [0, 2000, 5000, 10000, 30000]

export const HUB_EVENTS = [
  'UserJoined',
  'UserLeft',
  'ProgressUpdated',
  'AnnotationReceived',
  'PresenterVerseChanged',
] as const

export type HubEventName = (typeof HUB_EVENTS)[number]

/** A hub event: its name, then every field the hub sent (planId, userId, … are the hub's). */
export type HubEvent = { type: HubEventName } & Record<string, unknown>
export type HubEventHandler = (event: HubEvent) => void

export interface CollaborationHubOptions {
  url: string
  /** Asked anew for every connection attempt, reconnects included. */
  accessToken: () => Promise<string>
}

// The protocol library is fetched with the first connection: most sessions never open one, and
// start-up should not parse it. Its state names are known before it loads.
const loadProtocol = () => import('@microsoft/signalr')
const DISCONNECTED = 'Disconnected' as HubConnectionState.Disconnected
const CONNECTED = 'Connected' as HubConnectionState.Connected

// A token this close to its end would expire while the socket is being opened.
const TOKEN_MARGIN_MS = 30000

/** The current access token, renewed first when it has expired; empty when signed out. */
export async function hubAccessToken(): Promise<string> {
  const token = tokenStore.getAccess()
  if (isAccessTokenValid(token, Date.now() + TOKEN_MARGIN_MS) || !tokenStore.hasSession()) {
    return token ?? ''
  }
  try {
    return (await renewSession()).accessToken
  } catch {
    // The hub refuses the stale token and the next service call settles the session.
    return token ?? ''
  }
}

export function createCollaborationHub({ url, accessToken }: CollaborationHubOptions) {
  const handlers = new Set<HubEventHandler>()
  const joinedPlans = new Set<string>()
  let connection: HubConnection | null = null
  // Calls that arrive while a connection starts wait for that start instead of replacing it.
  let starting: Promise<HubConnection> | null = null

  function dispatch(type: HubEventName, payload: unknown): void {
    const fields = typeof payload === 'object' && payload !== null ? payload : {}
    for (const handler of [...handlers]) handler({ ...fields, type })
  }

  /** Joins every remembered plan on a fresh or recovered connection; failures go unreported. */
  async function rejoin(target: HubConnection): Promise<void> {
    await Promise.all(
      [...joinedPlans].map((planId) => target.invoke('JoinPlan', planId).catch(() => undefined)),
    )
  }

  async function build(): Promise<HubConnection> {
    const { HubConnectionBuilder, LogLevel } = await loadProtocol()
    const built = new HubConnectionBuilder()
      .withUrl(url, { accessTokenFactory: accessToken })
      .withAutomaticReconnect(RECONNECT_DELAYS_MS)
      .configureLogging(LogLevel.Warning)
      .build()
    for (const name of HUB_EVENTS) built.on(name, (payload: unknown) => dispatch(name, payload))
    built.onreconnected(() => void rejoin(built))
    return built
  }

  async function startNew(): Promise<HubConnection> {
    const previous = connection
    connection = null
    await previous?.stop().catch(() => undefined)
    const next = await build()
    connection = next
    await next.start()
    // The hub forgets a closed connection's groups: a new one joins them again.
    await rejoin(next)
    return next
  }

  function connect(): Promise<HubConnection> {
    if (starting) return starting
    if (connection?.state === CONNECTED) return Promise.resolve(connection)
    const start = startNew().finally(() => {
      if (starting === start) starting = null
    })
    starting = start
    return start
  }

  async function disconnect(): Promise<void> {
    joinedPlans.clear()
    const previous = connection
    connection = null
    starting = null
    await previous?.stop().catch(() => undefined)
  }

  // `joinedPlans` is the groups wanted, changed at the moment of each call, so the latest call
  // wins: a join still waiting for its connection is dropped by a later leave, and a connection
  // that starts joins only what is wanted when it is ready.
  async function joinPlan(planId: string): Promise<void> {
    joinedPlans.add(planId)
    const joinedOn = await connect()
    if (joinedPlans.has(planId)) await joinedOn.invoke('JoinPlan', planId)
  }

  async function leavePlan(planId: string): Promise<void> {
    joinedPlans.delete(planId)
    // Calls go out in order on one connection, so this leave follows any join sent before it.
    if (connection?.state === CONNECTED) await connection.invoke('LeavePlan', planId)
  }

  /** Connected and in the plan's group, ready to send to it. */
  async function planConnection(planId: string): Promise<HubConnection> {
    const joinedOn = await connect()
    if (!joinedPlans.has(planId)) await joinPlan(planId)
    return connection ?? joinedOn
  }

  async function send(method: string, planId: string, ...args: unknown[]): Promise<void> {
    await (await planConnection(planId)).invoke(method, planId, ...args)
  }

  return {
    connect: async () => void (await connect()),
    disconnect,
    joinPlan,
    leavePlan,
    broadcastProgress: (planId: string, progress: object) =>
      send('BroadcastProgress', planId, progress),
    broadcastAnnotation: (planId: string, first: unknown, second: unknown) =>
      send('BroadcastAnnotation', planId, first, second),
    pushPresenterVerse: (planId: string, verseRef: string) =>
      send('PushPresenterVerse', planId, verseRef),
    on(handler: HubEventHandler): () => void {
      handlers.add(handler)
      return () => handlers.delete(handler)
    },
    /** The protocol's state of the current connection, for tests and diagnostics. */
    state: () => connection?.state ?? DISCONNECTED,
  }
}

export type CollaborationHub = ReturnType<typeof createCollaborationHub>

/** This window's one connection to the collaboration hub. */
export const collaborationHub: CollaborationHub = createCollaborationHub({
  url: `${apiBaseUrl}${HUB_PATH}`,
  accessToken: hubAccessToken,
})
