import { computed, type Ref } from 'vue'
import type { Plan } from '@/services/plans.service'
import { calendarDate, dayFallingOn, daysBehind } from '@/utils/planCalendar'
import {
  estimatedFinish,
  isPlanComplete,
  isPlanOwner,
  ownParticipant,
  percentDone,
} from '@/utils/planProgress'

/**
 * Where the signed-in user stands in the open plan: owner or participant, their progress,
 * today's day and what they may do. Recomputed whenever the plan, the user or the date changes.
 */
export function usePlanStanding(
  plan: Ref<Plan | null>,
  userId: Ref<string | undefined>,
  today: Ref<Date>,
) {
  const participant = computed(() => (plan.value ? ownParticipant(plan.value, userId.value) : null))
  const isOwner = computed(() => plan.value !== null && isPlanOwner(plan.value, userId.value))
  const isParticipant = computed(() => participant.value !== null)
  // Owners read along in their own plans without joining them.
  const takesPart = computed(() => isParticipant.value || isOwner.value)
  const isActive = computed(() => plan.value?.status === 'Active')
  const isDraft = computed(() => plan.value?.status === 'Draft')
  const isDated = computed(() => Boolean(plan.value?.startDate))
  const isPublicAndActive = computed(() => isActive.value && plan.value?.isPublic === true)
  const dayCount = computed(() => plan.value?.days.length ?? 0)
  // A member's own record follows the hub's live progress; the owner's is only myCurrentDay.
  const currentDay = computed(() =>
    takesPart.value ? (participant.value?.currentDay ?? plan.value?.myCurrentDay ?? 0) : 0,
  )

  // A dated plan's today is the day on today's date; an undated one's is the next day unread.
  const todaysDay = computed(() => {
    if (!takesPart.value || !plan.value) return null
    if (isDated.value) return dayFallingOn(plan.value.days, calendarDate(today.value))
    return plan.value.days.find((day) => day.dayNumber === currentDay.value + 1) ?? null
  })

  return {
    isOwner,
    isParticipant,
    takesPart,
    isActive,
    isDraft,
    isDated,
    dayCount,
    currentDay,
    percent: computed(() => (takesPart.value ? percentDone(currentDay.value, dayCount.value) : 0)),
    complete: computed(() => takesPart.value && isPlanComplete(currentDay.value, dayCount.value)),
    todaysDay,
    behindBy: computed(() =>
      isDated.value && todaysDay.value
        ? daysBehind(todaysDay.value.dayNumber, currentDay.value)
        : 0,
    ),
    finish: computed(() =>
      takesPart.value ? estimatedFinish(currentDay.value, dayCount.value, today.value) : null,
    ),
    canJoin: computed(() => isPublicAndActive.value && !takesPart.value),
    canLeave: computed(() => isParticipant.value && !isOwner.value),
    canInvite: computed(() => isOwner.value && isPublicAndActive.value),
  }
}
