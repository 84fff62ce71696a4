import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import type { HubEvent } from '@/services/collaborationHub'
import {
  plansService,
  type NewPlan,
  type NewPlanDay,
  type Plan,
  type PlanChanges,
  type PlanMember,
  type ScheduleDay,
  type TodaysReading,
} from '@/services/plans.service'
import { responseStatus } from '@/services/serviceErrors'
import { actionFailure } from '@/utils/actionFailure'
import { coalescedRun } from '@/utils/coalescedRun'
import { createLatestRequest } from '@/utils/latestRequest'
import { planAfterHubEvent, RELOAD_PLAN } from '@/utils/planHubEvents'
import { nextDayNumber } from '@/utils/planProgress'
import { useSignOutResets } from './signOutResets.store'

export type {
  Plan,
  PlanDay,
  PlanMember,
  PlanParticipant,
  TodaysReading,
} from '@/services/plans.service'

export const PLANS_CACHE_MS = 300000

export const PLAN_FAILURE = {
  load: 'Failed to load reading plans.',
  refresh: 'Could not refresh this plan. Showing the last loaded version.',
  loadOne: 'Failed to load plan.',
  create: 'Failed to create reading plan.',
  addDay: 'Failed to add day.',
  publish: 'Failed to publish plan.',
  archive: 'Failed to archive plan.',
  join: 'Failed to join plan.',
  progress: 'Failed to record progress.',
  remove: 'Failed to delete plan.',
  update: 'Failed to save plan.',
  saveDays: 'Failed to save the schedule.',
  undo: 'Failed to undo progress.',
  leave: 'Failed to leave plan.',
  removeMember: 'Failed to remove member.',
  members: 'Could not load the members of this plan.',
  today: "Could not load today's reading.",
} as const

/** The user's own time zone, as the service counts the days of dated plans in it. */
const userTimeZone = () => Intl.DateTimeFormat().resolvedOptions().timeZone

/** The plan replacing its copy where it stands, or first when the list has none. */
function upserted(plans: Plan[], plan: Plan): Plan[] {
  if (!plans.some((existing) => existing.id === plan.id)) return [plan, ...plans]
  return plans.map((existing) => (existing.id === plan.id ? plan : existing))
}

export const usePlansStore = defineStore('plans', () => {
  const plans = ref<Plan[]>([])
  const activePlan = ref<Plan | null>(null)
  const isLoading = ref(false)
  const isSaving = ref(false)
  // Only loads keep a failure, each for its own screen: a failed write rejects with its own
  // text for the screen to show beside the action, so it never hides a list.
  /** Why the last list load failed. */
  const error = ref<string | null>(null)
  /** Why the plan last opened could not be loaded (or refreshed). */
  const planError = ref<string | null>(null)
  // Set only by a full list load that succeeded, so a create never hides the rest of the list.
  let loadedAt = 0
  // Answers to calls begun before a sign-out belong to the previous user and are dropped.
  const session = useSignOutResets().join(forget)
  const listRequest = createLatestRequest()
  // Only the answer for the plan last opened may fill the detail screen.
  const planRequest = createLatestRequest()
  let openedPlanId: string | null = null
  /** The owner's view of the open plan's members; empty for anyone else. */
  const members = ref<PlanMember[]>([])
  const membersError = ref<string | null>(null)
  const membersRequest = createLatestRequest()
  /** Today's day of every dated plan the user reads or owns. */
  const todaysReadings = ref<TodaysReading[]>([])
  const todayError = ref<string | null>(null)
  const todayRequest = createLatestRequest()
  // Today's readings are read again after a change only once a screen has asked for them.
  let todayShown = false

  const activePlans = computed(() => plans.value.filter((plan) => plan.status === 'Active'))
  const draftPlans = computed(() => plans.value.filter((plan) => plan.status === 'Draft'))

  const isFresh = () => plans.value.length > 0 && Date.now() - loadedAt < PLANS_CACHE_MS

  /** Keeps a plan the service answered: in the list, and on screen when it is the open one. */
  function keep(plan: Plan): void {
    plans.value = upserted(plans.value, plan)
    if (openedPlanId === plan.id) activePlan.value = plan
  }

  async function fetchMyPlans(force = false): Promise<void> {
    if (!force && isFresh()) return
    const request = listRequest.start()
    isLoading.value = true
    error.value = null
    try {
      const list = await plansService.getMyPlans()
      if (!request.isCurrent()) return
      plans.value = list
      loadedAt = Date.now()
    } catch {
      if (!request.isCurrent()) return
      error.value = PLAN_FAILURE.load
      // A list whose refresh failed is loaded again the next time it is shown.
      loadedAt = 0
    } finally {
      if (request.isCurrent()) isLoading.value = false
    }
  }

  function cachedPlan(id: string): Plan | null {
    const listed = plans.value.find((plan) => plan.id === id)
    if (listed) return listed
    return activePlan.value?.id === id ? activePlan.value : null
  }

  async function fetchPlan(id: string): Promise<void> {
    const request = planRequest.start()
    openedPlanId = id
    isLoading.value = true
    planError.value = null
    const cached = cachedPlan(id)
    activePlan.value = cached
    try {
      const plan = await plansService.getPlan(id)
      if (request.isCurrent()) keep(plan)
    } catch {
      if (request.isCurrent())
        planError.value = cached ? PLAN_FAILURE.refresh : PLAN_FAILURE.loadOne
    } finally {
      if (request.isCurrent()) isLoading.value = false
    }
  }

  // Every viewer of a plan hears each event, so reloads are folded: one in flight, one queued.
  const reloadOpenPlan = coalescedRun(async () => {
    if (openedPlanId !== null) await fetchPlan(openedPlanId)
  })

  /** Applies what another member did to the open plan, reading it again only when needed. */
  function applyHubEvent(event: HubEvent): Promise<void> {
    const plan = activePlan.value
    const change = plan ? planAfterHubEvent(plan, event) : null
    if (change === RELOAD_PLAN) return reloadOpenPlan()
    if (change) keep(change)
    return Promise.resolve()
  }

  /** Runs a write; a failure rejects with the text the screen shows beside the action. */
  async function explained<T>(fallback: string, write: () => Promise<T>): Promise<T> {
    try {
      return await write()
    } catch (cause) {
      throw actionFailure(cause, fallback)
    }
  }

  /** Runs a write that answers a plan: the saving flag, the failure text, and the answer kept. */
  async function savePlan(fallback: string, write: () => Promise<Plan>): Promise<Plan> {
    const isCurrent = session.guard()
    isSaving.value = true
    try {
      const plan = await explained(fallback, write)
      if (isCurrent()) keep(plan)
      return plan
    } finally {
      if (isCurrent()) isSaving.value = false
    }
  }

  function create(body: NewPlan): Promise<Plan> {
    return savePlan(PLAN_FAILURE.create, async () => {
      const plan = await plansService.create(body)
      openedPlanId = plan.id
      return plan
    })
  }

  /**
   * A 409 can mean that someone added a day meanwhile: the plan is read again and, when the
   * number was taken, the day goes in as the next one, so the schedule keeps no gap.
   */
  async function addDayAfterConflict(id: string, body: NewPlanDay): Promise<Plan> {
    try {
      return await plansService.addDay(id, body)
    } catch (cause) {
      if (responseStatus(cause) !== 409) throw cause
      const latest = await plansService.getPlan(id)
      keep(latest)
      if (!latest.days.some((day) => day.dayNumber === body.dayNumber)) throw cause
      return plansService.addDay(id, { ...body, dayNumber: nextDayNumber(latest) })
    }
  }

  const addDay = (id: string, body: NewPlanDay) =>
    savePlan(PLAN_FAILURE.addDay, () => addDayAfterConflict(id, body))
  const publish = (id: string) => savePlan(PLAN_FAILURE.publish, () => plansService.publish(id))
  const archive = (id: string) => savePlan(PLAN_FAILURE.archive, () => plansService.archive(id))

  async function join(id: string): Promise<void> {
    const isCurrent = session.guard()
    await explained(PLAN_FAILURE.join, () => plansService.join(id))
    if (!isCurrent()) return
    invalidateCache()
    await fetchMyPlans(true)
    if (isCurrent() && activePlan.value?.id === id) await fetchPlan(id)
  }

  async function recordProgress(id: string, dayNumber: number): Promise<void> {
    const isCurrent = session.guard()
    await explained(PLAN_FAILURE.progress, () => plansService.recordProgress(id, dayNumber))
    await afterProgress(id, isCurrent)
  }

  /** Reads again what shows the user's progress: the open plan and today's readings. */
  async function afterProgress(id: string, isCurrent: () => boolean): Promise<void> {
    if (!isCurrent()) return
    await Promise.all([
      todayShown ? fetchToday() : null,
      activePlan.value?.id === id ? fetchPlan(id) : null,
    ])
  }

  async function undoProgress(id: string): Promise<void> {
    const isCurrent = session.guard()
    await explained(PLAN_FAILURE.undo, () => plansService.undoProgress(id))
    await afterProgress(id, isCurrent)
  }

  const update = (id: string, changes: PlanChanges) =>
    savePlan(PLAN_FAILURE.update, () => plansService.update(id, changes))

  /** Sends the whole schedule in its new order; the service clamps progress to it. */
  async function saveDays(id: string, days: ScheduleDay[]): Promise<Plan> {
    const isCurrent = session.guard()
    const plan = await savePlan(PLAN_FAILURE.saveDays, () => plansService.replaceDays(id, days))
    if (isCurrent() && todayShown) await fetchToday()
    return plan
  }

  async function leave(id: string): Promise<void> {
    const isCurrent = session.guard()
    await explained(PLAN_FAILURE.leave, () => plansService.leave(id))
    if (!isCurrent()) return
    plans.value = plans.value.filter((plan) => plan.id !== id)
    todaysReadings.value = todaysReadings.value.filter((reading) => reading.planId !== id)
    invalidateCache()
    if (activePlan.value?.id === id) activePlan.value = null
  }

  async function removeMember(id: string, userId: string): Promise<void> {
    const isCurrent = session.guard()
    await explained(PLAN_FAILURE.removeMember, () => plansService.removeMember(id, userId))
    if (!isCurrent() || activePlan.value?.id !== id) return
    await Promise.all([fetchPlan(id), fetchMembers(id)])
  }

  async function fetchMembers(id: string): Promise<void> {
    const request = membersRequest.start()
    membersError.value = null
    try {
      const list = await plansService.getMembers(id)
      if (request.isCurrent()) members.value = list
    } catch (cause) {
      if (request.isCurrent())
        membersError.value = actionFailure(cause, PLAN_FAILURE.members).message
    }
  }

  async function fetchToday(): Promise<void> {
    todayShown = true
    const request = todayRequest.start()
    todayError.value = null
    try {
      const list = await plansService.getToday(userTimeZone())
      if (request.isCurrent()) todaysReadings.value = list
    } catch (cause) {
      if (request.isCurrent()) todayError.value = actionFailure(cause, PLAN_FAILURE.today).message
    }
  }

  async function remove(id: string): Promise<void> {
    const isCurrent = session.guard()
    await explained(PLAN_FAILURE.remove, () => plansService.delete(id))
    if (!isCurrent()) return
    plans.value = plans.value.filter((plan) => plan.id !== id)
    if (activePlan.value?.id === id) activePlan.value = null
    invalidateCache()
  }

  function invalidateCache(): void {
    loadedAt = 0
  }

  function forget(): void {
    listRequest.cancel()
    planRequest.cancel()
    membersRequest.cancel()
    todayRequest.cancel()
    openedPlanId = null
    members.value = []
    membersError.value = null
    todaysReadings.value = []
    todayError.value = null
    todayShown = false
    plans.value = []
    activePlan.value = null
    isLoading.value = false
    isSaving.value = false
    error.value = null
    planError.value = null
    loadedAt = 0
  }

  return {
    plans,
    activePlan,
    isLoading,
    isSaving,
    error,
    planError,
    members,
    membersError,
    todaysReadings,
    todayError,
    activePlans,
    draftPlans,
    fetchMyPlans,
    fetchPlan,
    applyHubEvent,
    create,
    join,
    recordProgress,
    undoProgress,
    update,
    saveDays,
    leave,
    removeMember,
    fetchMembers,
    fetchToday,
    addDay,
    publish,
    archive,
    remove,
    invalidateCache,
    reset: session.reset,
  }
})
