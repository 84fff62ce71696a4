import { computed, ref } from 'vue'
import { useActivePlans } from '@/composables/useActivePlans'
import { usePlanCollaboration } from '@/composables/usePlanCollaboration'
import type { HubEvent } from '@/services/collaborationHub'
import { parseLiveVerse, type LiveVerse } from '@/utils/presenterFollow'

/**
 * The Bible reader following the verse a plan's presenter shows live: while a plan is chosen,
 * this screen is in the plan's hub group and `onVerse` receives each verse pushed there. Leaving
 * the screen (or choosing no plan) stops it.
 */
export function useFollowPresenter(onVerse: (verse: LiveVerse) => void) {
  const followedPlanId = ref<string | null>(null)
  const choices = useActivePlans()

  usePlanCollaboration(
    computed(() => followedPlanId.value ?? ''),
    computed(() => followedPlanId.value !== null),
    (event: HubEvent) => {
      if (event.type !== 'PresenterVerseChanged') return
      const verse = parseLiveVerse(event.verseRef)
      if (verse) onVerse(verse)
    },
  )

  /** Follows that plan's presenter, or stops with null. */
  function follow(planId: string | null): void {
    followedPlanId.value = planId
  }

  return { followedPlanId, choices, follow }
}
