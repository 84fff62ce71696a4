import { onScopeDispose, watch } from 'vue'
import { useRouter } from 'vue-router'
import { useKToast } from '@/composables/useKToast'
import { canNotify, onNotificationClicked } from '@/services/desktopNotifications.service'
import { useAuthStore } from '@/stores/auth.store'
import { usePlanRemindersStore } from '@/stores/planReminders.store'
import { planOfNotification } from '@/utils/planReminders'

/** Reminder times are minutes of the day: a check each half minute meets every one. */
export const REMINDER_CHECK_INTERVAL_MS = 30_000

/**
 * While Kovalin runs and someone is signed in, shows each plan's daily reminder once its time
 * has come (at once when it passed before start-up); a click on one opens its plan. Call once,
 * from the main window's shell.
 */
export function usePlanReminderSchedule(): void {
  if (!canNotify()) return
  const reminders = usePlanRemindersStore()
  const auth = useAuthStore()
  const router = useRouter()
  const toast = useKToast()

  function check(): void {
    if (!auth.isAuthenticated) return
    reminders.check().catch((cause: unknown) => {
      toast.error(
        'Could not show a reading reminder',
        cause instanceof Error ? cause.message : undefined,
      )
    })
  }

  check()
  // A time set for earlier today comes due at once.
  watch(() => reminders.reminders, check)
  const timer = setInterval(check, REMINDER_CHECK_INTERVAL_MS)
  const stopListening = onNotificationClicked((id) => {
    const planId = planOfNotification(id)
    if (planId !== null) void router.push({ name: 'plan-detail', params: { id: planId } })
  })
  onScopeDispose(() => {
    clearInterval(timer)
    stopListening()
  })
}
