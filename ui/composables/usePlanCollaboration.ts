import { onScopeDispose, watch, type Ref } from 'vue'
import { collaborationHub, type HubEvent } from '@/services/collaborationHub'

// The hub is a convenience on top of the service: a plan works without it, so failures stay quiet.
const ignore = () => undefined

/**
 * Keeps this screen in the open plan's hub group while the user belongs to the plan, and
 * hands `onEvent` what others do there.
 */
export function usePlanCollaboration(
  planId: Ref<string>,
  isMember: Ref<boolean>,
  onEvent: (event: HubEvent) => void,
) {
  let joined: string | null = null

  function leave(): void {
    if (joined !== null) void collaborationHub.leavePlan(joined).catch(ignore)
    joined = null
  }

  watch(
    [planId, isMember],
    ([id, member]) => {
      if (joined === id && member) return
      leave()
      if (!member) return
      joined = id
      void collaborationHub.joinPlan(id).catch(ignore)
    },
    { immediate: true },
  )

  const stopListening = collaborationHub.on((event: HubEvent) => {
    if (event.planId === planId.value) onEvent(event)
  })

  onScopeDispose(() => {
    stopListening()
    leave()
  })

  return {
    shareProgress: (dayNumber: number): void =>
      void collaborationHub.broadcastProgress(planId.value, { dayNumber }).catch(ignore),
  }
}
