import { apiClient } from './apiClient'
import type { PlanSummary } from './plans.service'

export interface Church {
  id: string
  name: string
  createdAt: string
  memberCount: number
}

/** The signed-in user's church, and whether they may invite others into it. */
export interface MyChurch {
  church: Church | null
  isChurchAdmin: boolean
}

export interface ChurchInvitation {
  token: string
  /** The app's path that joins the church, "/churches/join/<token>". */
  path: string
  expiresAt: string
}

const churchPath = (id: string, action: string) =>
  `/api/churches/${encodeURIComponent(id)}${action}`

export const churchesService = {
  create(name: string): Promise<Church> {
    return apiClient.post<Church>('/api/churches', { name })
  },
  getMine(): Promise<MyChurch> {
    return apiClient.get<MyChurch>('/api/churches/mine')
  },
  async addMember(churchId: string, userId: string, isChurchAdmin = false): Promise<void> {
    await apiClient.post<unknown>(churchPath(churchId, '/members'), { userId, isChurchAdmin })
  },
  createInvitation(churchId: string): Promise<ChurchInvitation> {
    return apiClient.post<ChurchInvitation>(churchPath(churchId, '/invitations'))
  },
  join(token: string): Promise<MyChurch> {
    return apiClient.post<MyChurch>('/api/churches/join', { token })
  },
  /** The church's public plans that are still running, with owners and member counts. */
  getPlans(churchId: string): Promise<PlanSummary[]> {
    return apiClient.get<PlanSummary[]>(churchPath(churchId, '/plans'))
  },
}
