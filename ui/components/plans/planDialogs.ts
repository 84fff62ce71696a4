import type { NewPlan } from '@/services/plans.service'
import type { PlanLook } from '@/utils/planPresentation'

/** What the create dialog hands over: the plan for the service and its look for this machine. */
export interface PlanCreateForm {
  plan: NewPlan
  look: PlanLook
}

export interface PlanDayForm {
  title: string
  verseRefs: string[]
}

export interface PlanConfirmation {
  title: string
  text: string
  action: () => Promise<void>
}
