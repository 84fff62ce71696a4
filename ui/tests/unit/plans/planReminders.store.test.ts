import { describe, expect, it, vi } from 'vitest'
import { useStoresAgainstService } from '../../support/storesAgainstService'

// The reminders store against the real account service: whether today's reading of a dated plan
// is done decides whether the desktop shows a notification. The desktop itself is the native
// host's, which does not run here: its notification call is recorded instead.

const shown = vi.hoisted(() => [] as { id: string; title: string; body: string }[])
vi.mock('@/services/desktopNotifications.service', () => ({
  showDesktopNotification: (id: string, title: string, body: string) => {
    shown.push({ id, title, body })
    return Promise.resolve(null)
  },
}))

const backend = useStoresAgainstService('plan-reminders')
const ZONE = 'UTC'
const todayInZone = () => new Date().toISOString().slice(0, 10)

/** A signed-in owner with a published plan that starts today, and the reminders store. */
async function ownerWithDatedPlan() {
  const [plans, reminders] = await backend.signedInStore(
    async () =>
      [
        (await import('@/stores/plans.store')).usePlansStore(),
        (await import('@/stores/planReminders.store')).usePlanRemindersStore(),
      ] as const,
  )
  const plan = await plans.create({
    title: 'Gospels together',
    description: null,
    isPublic: true,
    startDate: todayInZone(),
  })
  await plans.addDay(plan.id, { dayNumber: 1, title: 'The Word', verseRefs: ['JHN.1.1'] })
  await plans.addDay(plan.id, { dayNumber: 2, title: 'New birth', verseRefs: ['JHN.3.1'] })
  await plans.publish(plan.id)
  shown.length = 0
  return { plans, reminders, planId: plan.id }
}

describe('daily reading reminders', () => {
  it("shows today's undone reading once a day, once its time has come", async () => {
    const { reminders, planId } = await ownerWithDatedPlan()
    reminders.setReminder(planId, '00:00')

    await reminders.check(new Date(), ZONE)
    await reminders.check(new Date(), ZONE)

    expect(shown).toEqual([
      { id: `plan-reminder:${planId}`, title: "Today's reading: Gospels together", body: 'John 1' },
    ])
    expect(JSON.parse(localStorage.getItem('kovalin:plan-reminders') ?? '{}')).toEqual({
      [planId]: { time: '00:00', handledOn: todayInZone() },
    })
  })

  it('stays quiet when today’s reading is done', async () => {
    const { plans, reminders, planId } = await ownerWithDatedPlan()
    await plans.fetchPlan(planId)
    await plans.recordProgress(planId, 1)
    reminders.setReminder(planId, '00:00')

    await reminders.check(new Date(), ZONE)
    expect(shown).toEqual([])
  })

  it('waits for the time of day and comes due at a new time set the same day', async () => {
    const { reminders, planId } = await ownerWithDatedPlan()
    const midnight = new Date(`${todayInZone()}T00:00:30Z`)
    reminders.setReminder(planId, '23:59')
    await reminders.check(midnight, ZONE)
    expect(shown).toEqual([])
    expect(reminders.reminders[planId]?.handledOn).toBeNull()

    reminders.setReminder(planId, '00:00')
    await reminders.check(midnight, ZONE)
    expect(shown.map((notice) => notice.body)).toEqual(['John 1'])
  })

  it('keeps a reminder due while today’s readings cannot be read', async () => {
    const { reminders, planId } = await ownerWithDatedPlan()
    reminders.setReminder(planId, '00:00')
    backend.refuseOnce('GET', '/api/plans/today')

    await reminders.check(new Date(), ZONE)
    expect(shown).toEqual([])
    await reminders.check(new Date(), ZONE)
    expect(shown).toHaveLength(1)
  })

  it('forgets a removed reminder', async () => {
    const { reminders, planId } = await ownerWithDatedPlan()
    reminders.setReminder(planId, '00:00')
    reminders.setReminder(planId, null)
    await reminders.check(new Date(), ZONE)
    expect(shown).toEqual([])
    expect(reminders.reminderTime(planId)).toBeNull()
  })
})
