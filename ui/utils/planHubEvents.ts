import type { HubEvent } from '@/services/collaborationHub'
import type { Plan } from '@/services/plans.service'
import { ownParticipant, isPlanOwner } from './planProgress'

/** The plan must be read again from the service: the event does not carry what changed. */
export const RELOAD_PLAN = 'reload'

export type PlanAfterHubEvent = Plan | typeof RELOAD_PLAN | null

function reportedDay(event: HubEvent): number | null {
  const progress = event.progress
  if (typeof progress !== 'object' || progress === null) return null
  const day = (progress as Record<string, unknown>).dayNumber
  return typeof day === 'number' && Number.isInteger(day) && day > 0 ? day : null
}

/** The service keeps a member's highest day, so a report of an earlier one changes nothing. */
function withProgress(plan: Plan, userId: string, dayNumber: number): PlanAfterHubEvent {
  const member = ownParticipant(plan, userId)
  if (!member) return RELOAD_PLAN
  if (member.currentDay >= dayNumber) return null
  return {
    ...plan,
    participants: plan.participants.map((participant) =>
      participant === member ? { ...participant, currentDay: dayNumber } : participant,
    ),
  }
}

/**
 * What a hub event means for the plan on screen: the plan with the change applied, a reload when
 * only the service knows what changed, or null when nothing did. Opening and closing the plan
 * screen (joining and leaving its hub group, reconnects included) changes no plan data; only a
 * newcomer's first join can mean a new participant.
 */
export function planAfterHubEvent(plan: Plan, event: HubEvent): PlanAfterHubEvent {
  if (event.planId !== plan.id) return null
  const userId = typeof event.userId === 'string' ? event.userId : ''
  switch (event.type) {
    case 'UserJoined':
      return isPlanOwner(plan, userId) || ownParticipant(plan, userId) ? null : RELOAD_PLAN
    case 'ProgressUpdated': {
      const day = reportedDay(event)
      return day === null ? RELOAD_PLAN : withProgress(plan, userId, day)
    }
    default:
      return null
  }
}
