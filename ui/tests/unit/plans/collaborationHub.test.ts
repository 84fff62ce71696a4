// @vitest-environment node
import { HubConnectionState } from '@microsoft/signalr'
import { describe, expect, it } from 'vitest'
import { newAccount } from '../../e2e/accountService'
import {
  eventuallyOnHub,
  HUB_TEST_TIMEOUT_MS,
  nextEvent,
  nextEventFor,
  recordEvents,
  usePlanOnHub,
} from '../../support/planHub'

// The hub client against the real hub of the local account service, over WebSockets.

const bed = usePlanOnHub()

/**
 * The owner's and the member's clients, both in the plan; the member signs in anew, so a
 * test may end that session without touching the others.
 */
async function bothInPlan() {
  const member = await bed.signIn(bed.member.account)
  const ownerHub = bed.hubFor(bed.owner)
  const memberHub = bed.hubFor(member)
  await Promise.all([ownerHub.joinPlan(bed.planId), memberHub.joinPlan(bed.planId)])
  return { member, ownerHub, memberHub }
}

describe('collaboration hub client', { timeout: HUB_TEST_TIMEOUT_MS }, () => {
  it('lets two members of a plan see each other join, share progress and leave', async () => {
    const { planId, member } = bed
    const ownerHub = bed.hubFor(bed.owner)
    const memberHub = bed.hubFor(member)
    await ownerHub.joinPlan(planId)

    const joined = nextEvent(ownerHub, 'UserJoined')
    // Calls made while the connection starts share that start instead of discarding it.
    await Promise.all([
      memberHub.joinPlan(planId),
      memberHub.connect(),
      memberHub.broadcastProgress(planId, { dayNumber: 1 }),
    ])
    expect(await joined).toMatchObject({ type: 'UserJoined', planId, userId: member.userId })

    const progress = nextEvent(ownerHub, 'ProgressUpdated')
    await memberHub.broadcastProgress(planId, { dayNumber: 1 })
    expect(await progress).toMatchObject({
      planId,
      userId: member.userId,
      progress: { dayNumber: 1 },
    })

    const left = nextEvent(ownerHub, 'UserLeft')
    await memberHub.leavePlan(planId)
    expect(await left).toMatchObject({ type: 'UserLeft', planId, userId: member.userId })
    await Promise.all([ownerHub.disconnect(), memberHub.disconnect()])
  })

  it('joins its plans again on a new connection after the hub closed the old one', async () => {
    const { planId } = bed
    const { member, ownerHub, memberHub } = await bothInPlan()

    // Signing out everywhere makes the hub close the member's connection for good.
    const closed = nextEvent(ownerHub, 'UserLeft')
    await bed.call('POST', '/api/auth/logout', member.token, {})
    await closed
    member.token = (await bed.signIn(member.account)).token

    const rejoined = nextEvent(ownerHub, 'UserJoined')
    const progress = nextEvent(ownerHub, 'ProgressUpdated')
    await memberHub.broadcastProgress(planId, { dayNumber: 1 })
    expect(await rejoined).toMatchObject({ planId, userId: member.userId })
    expect(await progress).toMatchObject({ planId, progress: { dayNumber: 1 } })
    await Promise.all([ownerHub.disconnect(), memberHub.disconnect()])
  })

  it('stays out of a plan it left while its first connection was still starting', async () => {
    const { planId } = bed
    const member = await bed.signIn(bed.member.account)
    const otherPlanId = await bed.sharedPlan(member)
    const ownerHub = bed.hubFor(bed.owner)
    await Promise.all([ownerHub.joinPlan(planId), ownerHub.joinPlan(otherPlanId)])
    const memberHub = bed.hubFor(member)
    const received = recordEvents(memberHub, 'ProgressUpdated')

    await Promise.allSettled([memberHub.joinPlan(planId), memberHub.leavePlan(planId)])
    await memberHub.joinPlan(otherPlanId)
    // The hub sends in the order it is called: once the other plan's event is in, the first
    // plan's would have come before it.
    const marker = nextEventFor(memberHub, 'ProgressUpdated', otherPlanId)
    await ownerHub.broadcastProgress(planId, { dayNumber: 1 })
    await ownerHub.broadcastProgress(otherPlanId, { dayNumber: 1 })
    await marker
    expect(received.map((event) => event.planId)).toEqual([otherPlanId])
    await Promise.all([ownerHub.disconnect(), memberHub.disconnect()])
  })

  it('rejects a call the hub refuses', async () => {
    const stranger = newAccount('Demas Stranger')
    await bed.service.register(stranger)
    const strangerHub = bed.hubFor(await bed.signIn(stranger))
    await expect(strangerHub.joinPlan(bed.planId)).rejects.toThrow(
      'Only members of this plan can join it.',
    )
  })

  it('gets its connection back after the service restarts and is in its plan again', async () => {
    const { planId } = bed
    const { member, ownerHub, memberHub } = await bothInPlan()
    const received = recordEvents(ownerHub, 'ProgressUpdated')

    await bed.service.stop()
    for (const hub of [ownerHub, memberHub]) {
      await eventuallyOnHub(() => hub.state()).toBe(HubConnectionState.Reconnecting)
    }
    await bed.service.restart()
    // Only the automatic reconnect brings them back: nothing calls the clients meanwhile.
    for (const hub of [ownerHub, memberHub]) {
      await eventuallyOnHub(() => hub.state()).toBe(HubConnectionState.Connected)
    }

    // The hub answers a broadcast only from a member of the group, and forwards it only to
    // members: delivery proves both clients joined again. Their re-joins race each other, so
    // the member sends until the owner hears it.
    let sent = 0
    await eventuallyOnHub(async () => {
      sent += 1
      await memberHub.broadcastProgress(planId, { dayNumber: sent }).catch(() => undefined)
      return received.length
    }).toBeGreaterThan(0)
    expect(received[0]).toMatchObject({ planId, userId: member.userId })
    expect(ownerHub.state()).toBe(HubConnectionState.Connected)
  })
})
