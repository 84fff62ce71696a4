import { apiClient } from './apiClient'

export type PlanStatus = 'Draft' | 'Active' | 'Archived' | 'Completed'

export interface PlanDay {
  dayNumber: number
  title: string
  /** "BOOK.CHAPTER.VERSE"; days built here use verse 1 and stand for the whole chapter. */
  verseRefs: string[]
  /** The calendar date (YYYY-MM-DD) the day falls on, when the plan has a start date. */
  date?: string | null
}

export interface PlanParticipant {
  userId: string
  displayName: string
  /** The number of days completed: day N is done when currentDay >= N. */
  currentDay: number
  joinedAt: string
}

/** A reading plan as the account service answers it. */
export interface Plan {
  id: string
  title: string
  description: string | null
  /** One of the PlanStatus values; kept open because the service sets it. */
  status: string
  isPublic: boolean
  createdBy: string
  createdAt: string
  days: PlanDay[]
  participants: PlanParticipant[]
  /** The calendar date (YYYY-MM-DD) of day 1; null when the plan is read at one's own pace. */
  startDate?: string | null
  /** The icon and colour id the owner chose; null when none is stored with the plan. */
  icon?: string | null
  color?: string | null
  churchId?: string | null
  memberCount?: number
  ownerName?: string
  /** The signed-in user's own days completed, the owner's too (who is never a participant). */
  myCurrentDay?: number
}

/** A plan as the church directory lists it: no schedule, only its length. */
export interface PlanSummary extends Omit<Plan, 'days' | 'participants' | 'myCurrentDay'> {
  dayCount: number
  /** The signed-in user is a member of the plan. */
  isJoined: boolean
}

export interface NewPlan {
  title: string
  description: string | null
  isPublic: boolean
  /** YYYY-MM-DD of day 1, or null for a plan read at one's own pace. */
  startDate?: string | null
  icon?: string | null
  color?: string | null
}

export type NewPlanDay = PlanDay

/** The fields the owner may change; absent fields stay as they are. */
export interface PlanChanges {
  title?: string
  description?: string | null
  isPublic?: boolean
  startDate?: string | null
  icon?: string | null
  color?: string | null
}

/** One day of a reordered schedule: an existing day names its current number, a new one none. */
export interface ScheduleDay {
  dayNumber?: number
  title: string
  verseRefs: string[]
}

/** How far one member of the owner's plan has read. */
export interface PlanMember {
  userId: string
  displayName: string
  dayReached: number
  lastReadAt: string | null
  joinedAt: string
}

/** The day of a dated plan that falls today where the user is. */
export interface TodaysReading {
  planId: string
  title: string
  icon: string | null
  color: string | null
  dayNumber: number
  date: string
  dayTitle: string
  verseRefs: string[]
  currentDay: number
  done: boolean
  /** Days before today the user has not completed. */
  behindBy: number
}

// The id goes into the path as it is: plan ids are the service's own UUIDs.
const planPath = (id: string, action = '') => `/api/plans/${id}${action}`

export const plansService = {
  getMyPlans(): Promise<Plan[]> {
    return apiClient.get<Plan[]>('/api/plans')
  },
  getPlan(id: string): Promise<Plan> {
    return apiClient.get<Plan>(planPath(id))
  },
  create(body: NewPlan): Promise<Plan> {
    return apiClient.post<Plan>('/api/plans', body)
  },
  async join(id: string): Promise<void> {
    await apiClient.post<unknown>(planPath(id, '/join'))
  },
  async recordProgress(id: string, dayNumber: number): Promise<void> {
    await apiClient.post<unknown>(planPath(id, '/progress'), { dayNumber })
  },
  addDay(id: string, body: NewPlanDay): Promise<Plan> {
    return apiClient.post<Plan>(planPath(id, '/days'), body)
  },
  publish(id: string): Promise<Plan> {
    return apiClient.post<Plan>(planPath(id, '/publish'))
  },
  archive(id: string): Promise<Plan> {
    return apiClient.post<Plan>(planPath(id, '/archive'))
  },
  async delete(id: string): Promise<void> {
    await apiClient.delete<unknown>(planPath(id))
  },
  update(id: string, changes: PlanChanges): Promise<Plan> {
    return apiClient.patch<Plan>(planPath(id), changes)
  },
  replaceDays(id: string, days: ScheduleDay[]): Promise<Plan> {
    return apiClient.put<Plan>(planPath(id, '/days'), { days })
  },
  async undoProgress(id: string): Promise<void> {
    await apiClient.post<unknown>(planPath(id, '/progress/undo'))
  },
  async leave(id: string): Promise<void> {
    await apiClient.post<unknown>(planPath(id, '/leave'))
  },
  async removeMember(id: string, userId: string): Promise<void> {
    await apiClient.delete<unknown>(planPath(id, `/members/${encodeURIComponent(userId)}`))
  },
  getMembers(id: string): Promise<PlanMember[]> {
    return apiClient.get<PlanMember[]>(planPath(id, '/members'))
  },
  getToday(timeZone: string): Promise<TodaysReading[]> {
    return apiClient.get<TodaysReading[]>('/api/plans/today', { timeZone })
  },
}
