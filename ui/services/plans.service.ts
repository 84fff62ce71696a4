import { apiClient } from './apiClient'

export type PlanStatus = 'Draft' | 'Active' | 'Archived' | 'Completed'

export interface PlanDay {
  dayNumber: number
  title: string
  /** "BOOK.CHAPTER.VERSE"; days built here use verse 1 and stand for the whole chapter. */
  verseRefs: string[]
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
}

export interface NewPlan {
  title: string
  description: string | null
  isPublic: boolean
}

export type NewPlanDay = PlanDay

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
}
