import { createPinia } from 'pinia'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { linkPresenterToHub } from '@/bootstrap'
import type { CollaborationHub } from '@/services/collaborationHub'
import { usePresenterStore } from '@/stores/presenter.store'
import { verses } from '../../support/presenterSlides'
import {
  eventuallyOnHub,
  HUB_TEST_TIMEOUT_MS,
  nextEvent,
  recordEvents,
  usePlanOnHub,
} from '../../support/planHub'

// The presenter store's live verse, wired as the app wires it at start-up, through the real
// hub of the local account service to another member of the plan.

const OPERATOR_HASH = '#/presenter'
const DISPLAY_HASH = '#/presenter-display'

const bed = usePlanOnHub()
const stores: ReturnType<typeof usePresenterStore>[] = []

/** A window's presenter store, linked to that window's hub client at start-up. */
function presenterIn(hash: string, hub: CollaborationHub) {
  const presenter = usePresenterStore(createPinia())
  linkPresenterToHub(presenter, hub, hash)
  stores.push(presenter)
  return presenter
}

/** The member's client, in the plan before anything is pushed to it. */
async function memberListening(): Promise<CollaborationHub> {
  const memberHub = bed.hubFor(bed.member)
  await memberHub.joinPlan(bed.planId)
  return memberHub
}

afterEach(() => {
  // A store left alive would keep answering on the shared display channel.
  stores.splice(0).forEach((presenter) => presenter.$dispose())
})

describe('live verse on the collaboration hub', { timeout: HUB_TEST_TIMEOUT_MS }, () => {
  it("sends the slide's verse to the plan's members after a move", async () => {
    const memberHub = await memberListening()
    const presenter = presenterIn(OPERATOR_HASH, bed.hubFor(bed.owner))
    presenter.loadSlides(verses(3), bed.planId)

    const changed = nextEvent(memberHub, 'PresenterVerseChanged')
    presenter.next()
    expect(await changed).toMatchObject({
      planId: bed.planId,
      userId: bed.owner.userId,
      verseRef: 'Genesis.1.2',
    })
  })

  it.each<[string, { hash: string; offline: boolean; withPlan: boolean }]>([
    [
      'while the browser reports itself offline',
      { hash: OPERATOR_HASH, offline: true, withPlan: true },
    ],
    ['for a presentation without a plan', { hash: OPERATOR_HASH, offline: false, withPlan: false }],
    ['from the display window', { hash: DISPLAY_HASH, offline: false, withPlan: true }],
  ])('sends nothing %s', async (_case, { hash, offline, withPlan }) => {
    const memberHub = await memberListening()
    const received = recordEvents(memberHub, 'PresenterVerseChanged')
    const ownerHub = bed.hubFor(bed.owner)

    const onLine = vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(!offline)
    const silent = presenterIn(hash, ownerHub)
    silent.loadSlides(verses(3), withPlan ? bed.planId : null)
    silent.next()
    silent.goTo(0)
    onLine.mockRestore()

    // A later push over the same client arrives after anything the moves above had sent.
    const operator = presenterIn(OPERATOR_HASH, ownerHub)
    operator.loadSlides(verses(3), bed.planId, 1)
    operator.next()
    await eventuallyOnHub(() => received.length).toBeGreaterThan(0)
    expect(received.map((event) => event.verseRef)).toEqual(['Genesis.1.3'])
  })
})
