import { defineStore } from 'pinia'
import { ref } from 'vue'
import { churchesService, type Church, type ChurchInvitation } from '@/services/churches.service'
import type { PlanSummary } from '@/services/plans.service'
import { actionFailure } from '@/utils/actionFailure'
import { createLatestRequest } from '@/utils/latestRequest'
import { useSignOutResets } from './signOutResets.store'

export type { Church, ChurchInvitation } from '@/services/churches.service'

export const CHURCH_FAILURE = {
  load: 'Could not load your church.',
  plans: "Could not load your church's plans.",
  create: 'Failed to create the church.',
  invite: 'Failed to make an invitation link.',
  addMember: 'Failed to add the member.',
  join: 'Failed to join the church.',
} as const

/** The signed-in user's church and the public plans its members share. */
export const useChurchesStore = defineStore('churches', () => {
  const church = ref<Church | null>(null)
  const isChurchAdmin = ref(false)
  const plans = ref<PlanSummary[]>([])
  const isLoading = ref(false)
  /** True once the user's church (or that they have none) is known. */
  const isLoaded = ref(false)
  const error = ref<string | null>(null)
  const session = useSignOutResets().join(forget)
  const loadRequest = createLatestRequest()

  /** Loads the user's church and, when there is one, its plans. */
  async function load(): Promise<void> {
    const request = loadRequest.start()
    isLoading.value = true
    error.value = null
    let fallback: string = CHURCH_FAILURE.load
    try {
      const mine = await churchesService.getMine()
      if (!request.isCurrent()) return
      church.value = mine.church
      isChurchAdmin.value = mine.isChurchAdmin
      fallback = CHURCH_FAILURE.plans
      const list = mine.church ? await churchesService.getPlans(mine.church.id) : []
      if (!request.isCurrent()) return
      plans.value = list
      isLoaded.value = true
    } catch (cause) {
      if (request.isCurrent()) error.value = actionFailure(cause, fallback).message
    } finally {
      if (request.isCurrent()) isLoading.value = false
    }
  }

  async function explained<T>(fallback: string, write: () => Promise<T>): Promise<T> {
    try {
      return await write()
    } catch (cause) {
      throw actionFailure(cause, fallback)
    }
  }

  /**
   * Creates a church (administrators only) with its creator as its first member and admin,
   * so the creator can invite the congregation straight away.
   */
  async function create(name: string, creatorId: string): Promise<Church> {
    const isCurrent = session.guard()
    const created = await explained(CHURCH_FAILURE.create, async () => {
      const church = await churchesService.create(name)
      await churchesService.addMember(church.id, creatorId, true)
      return church
    })
    if (isCurrent()) await load()
    return created
  }

  function createInvitation(churchId: string): Promise<ChurchInvitation> {
    return explained(CHURCH_FAILURE.invite, () => churchesService.createInvitation(churchId))
  }

  function addMember(churchId: string, userId: string): Promise<void> {
    return explained(CHURCH_FAILURE.addMember, () => churchesService.addMember(churchId, userId))
  }

  async function join(token: string): Promise<void> {
    const isCurrent = session.guard()
    await explained(CHURCH_FAILURE.join, () => churchesService.join(token))
    if (isCurrent()) await load()
  }

  function forget(): void {
    loadRequest.cancel()
    church.value = null
    isChurchAdmin.value = false
    plans.value = []
    isLoading.value = false
    isLoaded.value = false
    error.value = null
  }

  return {
    church,
    isChurchAdmin,
    plans,
    isLoading,
    isLoaded,
    error,
    load,
    create,
    createInvitation,
    addMember,
    join,
    reset: session.reset,
  }
})
