import { defineStore } from 'pinia'
import { ref } from 'vue'
import { showDesktopNotification } from '@/services/desktopNotifications.service'
import { plansService, type TodaysReading } from '@/services/plans.service'
import { readStorageJson, writeStorageJson } from '@/storage'
import {
  dueReminders,
  localClock,
  readPlanReminders,
  reminderNotice,
  reminderNotificationId,
  type PlanReminders,
} from '@/utils/planReminders'

export const PLAN_REMINDERS_KEY = 'kovalin:plan-reminders'

const userTimeZone = () => Intl.DateTimeFormat().resolvedOptions().timeZone

/** Daily reading reminders, kept on this machine: which plans remind at what time. */
export const usePlanRemindersStore = defineStore('planReminders', () => {
  const reminders = ref<PlanReminders>(readPlanReminders(readStorageJson(PLAN_REMINDERS_KEY, {})))

  function save(next: PlanReminders): void {
    reminders.value = next
    writeStorageJson(PLAN_REMINDERS_KEY, next)
  }

  const reminderTime = (planId: string): string | null => reminders.value[planId]?.time ?? null

  /** Sets the plan's daily reminder time ("HH:MM"), or removes it with null. */
  function setReminder(planId: string, time: string | null): void {
    const { [planId]: previous, ...others } = reminders.value
    if (time === null) return save(others)
    // A new time may still come due today.
    const handledOn = previous?.time === time ? previous.handledOn : null
    save({ ...others, [planId]: { time, handledOn } })
  }

  let checking: Promise<void> | null = null

  function markHandled(planIds: readonly string[], date: string): void {
    const next = { ...reminders.value }
    for (const planId of planIds) {
      const reminder = next[planId]
      if (reminder) next[planId] = { ...reminder, handledOn: date }
    }
    save(next)
  }

  async function notify(reading: TodaysReading): Promise<void> {
    const { title, body } = reminderNotice(reading)
    await showDesktopNotification(reminderNotificationId(reading.planId), title, body)
  }

  /**
   * Shows the reminders that have come due today for readings not done yet. A reminder is
   * handled once a day; when today's readings cannot be read (offline) it stays due for the
   * next check. Rejects when the desktop refuses a notification.
   */
  async function check(now = new Date(), timeZone = userTimeZone()): Promise<void> {
    // One check at a time: a second one meanwhile would show the same reminder twice.
    checking ??= checkDue(now, timeZone).finally(() => (checking = null))
    return checking
  }

  async function checkDue(now: Date, timeZone: string): Promise<void> {
    const clock = localClock(now, timeZone)
    const due = dueReminders(reminders.value, clock)
    if (due.length === 0) return
    const readings = await plansService.getToday(timeZone).catch(() => null)
    if (readings === null) return
    markHandled(due, clock.date)
    const undone = readings.filter((reading) => due.includes(reading.planId) && !reading.done)
    await Promise.all(undone.map(notify))
  }

  return { reminders, reminderTime, setReminder, check }
})
