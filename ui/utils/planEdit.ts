import type { Plan, PlanChanges, PlanDay, ScheduleDay } from '@/services/plans.service'

/** The owner's edit of a plan's details, as the form holds them. */
export interface PlanDetailsForm {
  title: string
  description: string
  isPublic: boolean
  /** YYYY-MM-DD, or empty for a plan read at one's own pace. */
  startDate: string
}

/** A day in the schedule editor: an existing day remembers its number, a new one has none. */
export interface EditedDay {
  /** Stable within one editing session, for the list's keys. */
  key: string
  dayNumber?: number
  title: string
  verseRefs: string[]
}

export const detailsFormOf = (plan: Plan): PlanDetailsForm => ({
  title: plan.title,
  description: plan.description ?? '',
  isPublic: plan.isPublic,
  startDate: plan.startDate ?? '',
})

/** Only the fields the owner changed, so an unchanged plan sends nothing. */
export function changedDetails(plan: Plan, form: PlanDetailsForm): PlanChanges {
  const changes: PlanChanges = {}
  const title = form.title.trim()
  const description = form.description.trim() || null
  const startDate = form.startDate || null
  if (title !== plan.title) changes.title = title
  if (description !== (plan.description ?? null)) changes.description = description
  if (form.isPublic !== plan.isPublic) changes.isPublic = form.isPublic
  if (startDate !== (plan.startDate ?? null)) changes.startDate = startDate
  return changes
}

export const editedDaysOf = (days: readonly PlanDay[]): EditedDay[] =>
  days.map((day) => ({
    key: `day-${day.dayNumber}`,
    dayNumber: day.dayNumber,
    title: day.title,
    verseRefs: [...day.verseRefs],
  }))

/** The schedule as the service takes it: the whole list, in its new order. */
export const scheduleOf = (days: readonly EditedDay[]): ScheduleDay[] =>
  days.map(({ dayNumber, title, verseRefs }) => ({
    ...(dayNumber === undefined ? {} : { dayNumber }),
    title: title.trim(),
    verseRefs: [...verseRefs],
  }))

/** True when the edited schedule differs from the plan's in order, titles or passages. */
export function scheduleChanged(days: readonly PlanDay[], edited: readonly EditedDay[]): boolean {
  if (days.length !== edited.length) return true
  return edited.some((day, index) => {
    const original = days[index]!
    return (
      day.dayNumber !== original.dayNumber ||
      day.title.trim() !== original.title ||
      day.verseRefs.join() !== original.verseRefs.join()
    )
  })
}

/** Days the form cannot save: each needs at least one passage. */
export const daysWithoutPassages = (days: readonly EditedDay[]) =>
  days.flatMap((day, index) => (day.verseRefs.length === 0 ? [index + 1] : []))
