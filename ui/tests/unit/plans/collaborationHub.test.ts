// @vitest-environment node
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import {
  createCollaborationHub,
  HUB_PATH,
  type CollaborationHub,
  type HubEvent,
  type HubEventName,
} from '@/services/collaborationHub'
import {
  newAccount,
  startAccountService,
  type AccountService,
  type TestAccount,
} from '../../e2e/accountService'

// The hub client against the real hub of the local account service, over WebSockets.

let service: AccountService
const owner = newAccount('Paul Owner')
const member = newAccount('Silas Member')
let planId = ''
const clients: CollaborationHub[] = []

async function call<T>(method: string, path: string, token: string | null, body?: unknown) {
  const response = await fetch(`${service.baseUrl}${path}`, {
    method,
    headers: {
      'content-type': 'application/json',
      ...(token ? { authorization: `Bearer ${token}` } : {}),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  if (!response.ok)
    throw new Error(`${method} ${path}: ${response.status} ${await response.text()}`)
  const text = await response.text()
  return (text ? JSON.parse(text) : undefined) as T
}

function signIn(account: TestAccount) {
  return call<{ accessToken: string; user: { id: string } }>('POST', '/api/auth/login', null, {
    email: account.email,
    password: account.password,
  })
}

/** A hub client whose token is whatever the session holds at each connection attempt. */
function hubFor(session: { token: string }): CollaborationHub {
  const hub = createCollaborationHub({
    url: `${service.baseUrl}${HUB_PATH}`,
    accessToken: () => Promise.resolve(session.token),
  })
  clients.push(hub)
  return hub
}

/** The next event of that kind the client hands its handlers. */
function nextEvent(hub: CollaborationHub, type: HubEventName): Promise<HubEvent> {
  return new Promise((resolve) => {
    const stop = hub.on((event) => {
      if (event.type !== type) return
      stop()
      resolve(event)
    })
  })
}

const ownerSession = { token: '' }
const memberSession = { token: '' }
let memberId = ''

beforeAll(async () => {
  service = await startAccountService()
  await Promise.all([service.register(owner), service.register(member)])
  const [ownerAnswer, memberAnswer] = await Promise.all([signIn(owner), signIn(member)])
  ownerSession.token = ownerAnswer.accessToken
  memberSession.token = memberAnswer.accessToken
  memberId = memberAnswer.user.id
  const plan = await call<{ id: string }>('POST', '/api/plans', ownerSession.token, {
    title: 'Acts together',
    description: null,
    isPublic: true,
  })
  planId = plan.id
  await call('POST', `/api/plans/${planId}/days`, ownerSession.token, {
    dayNumber: 1,
    title: 'Pentecost',
    verseRefs: ['ACT.2.1'],
  })
  await call('POST', `/api/plans/${planId}/publish`, ownerSession.token)
  await call('POST', `/api/plans/${planId}/join`, memberSession.token)
}, 60_000)

afterAll(async () => {
  await Promise.all(clients.map((hub) => hub.disconnect()))
  await service?.close()
})

describe('collaboration hub client', { timeout: 30_000 }, () => {
  it('lets two members of a plan see each other join, share progress and leave', async () => {
    const ownerHub = hubFor(ownerSession)
    const memberHub = hubFor(memberSession)
    await ownerHub.joinPlan(planId)

    const joined = nextEvent(ownerHub, 'UserJoined')
    // Calls made while the connection starts share that start instead of discarding it.
    await Promise.all([
      memberHub.joinPlan(planId),
      memberHub.connect(),
      memberHub.broadcastProgress(planId, { dayNumber: 1 }),
    ])
    expect(await joined).toMatchObject({ type: 'UserJoined', planId, userId: memberId })

    const progress = nextEvent(ownerHub, 'ProgressUpdated')
    await memberHub.broadcastProgress(planId, { dayNumber: 1 })
    expect(await progress).toMatchObject({ planId, userId: memberId, progress: { dayNumber: 1 } })

    const left = nextEvent(ownerHub, 'UserLeft')
    await memberHub.leavePlan(planId)
    expect(await left).toMatchObject({ type: 'UserLeft', planId, userId: memberId })
    await Promise.all([ownerHub.disconnect(), memberHub.disconnect()])
  })

  it('joins its plans again on a new connection after the hub closed the old one', async () => {
    const ownerHub = hubFor(ownerSession)
    const memberHub = hubFor(memberSession)
    await Promise.all([ownerHub.joinPlan(planId), memberHub.joinPlan(planId)])

    // Signing out everywhere makes the hub close the member's connection for good.
    const closed = nextEvent(ownerHub, 'UserLeft')
    await call('POST', '/api/auth/logout', memberSession.token, {})
    await closed
    memberSession.token = (await signIn(member)).accessToken

    const rejoined = nextEvent(ownerHub, 'UserJoined')
    const progress = nextEvent(ownerHub, 'ProgressUpdated')
    await memberHub.broadcastProgress(planId, { dayNumber: 1 })
    expect(await rejoined).toMatchObject({ planId, userId: memberId })
    expect(await progress).toMatchObject({ planId, progress: { dayNumber: 1 } })
  })

  it('rejects a call the hub refuses', async () => {
    const strangerSession = { token: '' }
    const stranger = newAccount('Demas Stranger')
    await service.register(stranger)
    strangerSession.token = (await signIn(stranger)).accessToken
    const strangerHub = hubFor(strangerSession)
    await expect(strangerHub.joinPlan(planId)).rejects.toThrow(
      'Only members of this plan can join it.',
    )
  })
})
