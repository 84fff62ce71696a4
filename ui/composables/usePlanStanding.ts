import { computed, type Ref } from 'vue'
import type { Plan } from '@/services/plans.service'
import {
  estimatedFinish,
  isPlanComplete,
  isPlanOwner,
  ownParticipant,
  percentDone,
} from '@/utils/planProgress'

/**
 * Where the signed-in user stands in the open plan: owner or participant, their progress,
 * today's day and what they may do. Recomputed whenever the plan or the user changes.
 */
export function usePlanStanding(plan: Ref<Plan | null>, userId: Ref<string | undefined>) {
  const participant = computed(() => (plan.value ? ownParticipant(plan.value, userId.value) : null))
  const isOwner = computed(() => plan.value !== null && isPlanOwner(plan.value, userId.value))
  const isParticipant = computed(() => participant.value !== null)
  const isActive = computed(() => plan.value?.status === 'Active')
  const isDraft = computed(() => plan.value?.status === 'Draft')
  const isPublicAndActive = computed(() => isActive.value && plan.value?.isPublic === true)
  const dayCount = computed(() => plan.value?.days.length ?? 0)
  const currentDay = computed(() => participant.value?.currentDay ?? 0)

  return {
    isOwner,
    isParticipant,
    isActive,
    isDraft,
    dayCount,
    currentDay,
    percent: computed(() =>
      isParticipant.value ? percentDone(currentDay.value, dayCount.value) : 0,
    ),
    complete: computed(
      () => isParticipant.value && isPlanComplete(currentDay.value, dayCount.value),
    ),
    todaysDay: computed(() =>
      isParticipant.value
        ? (plan.value?.days.find((day) => day.dayNumber === currentDay.value + 1) ?? null)
        : null,
    ),
    finish: computed(() =>
      isParticipant.value ? estimatedFinish(currentDay.value, dayCount.value, new Date()) : null,
    ),
    canJoin: computed(() => isPublicAndActive.value && !isParticipant.value),
    canInvite: computed(() => isOwner.value && isPublicAndActive.value),
  }
}
