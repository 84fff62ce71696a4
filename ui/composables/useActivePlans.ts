import { computed, onMounted } from 'vue'
import { useAuthStore } from '@/stores/auth.store'
import { usePlansStore } from '@/stores/plans.store'
import { followablePlans } from '@/utils/presenterFollow'

/**
 * The signed-in user's active plans (own and joined), read when the screen mounts: the plans a
 * presenter can share the live verse with and a reader can follow. Until they are read, or when
 * they cannot be, there are none, and the screen offers nothing.
 */
export function useActivePlans() {
  const plans = usePlansStore()
  const auth = useAuthStore()
  onMounted(() => {
    if (auth.isAuthenticated) plans.fetchMyPlans().catch(() => undefined)
  })
  return computed(() => followablePlans(plans.plans))
}
