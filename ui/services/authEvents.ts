import type { User } from './user'

// Window events through which the service client tells the root component about the session.
export const SESSION_REFRESHED_EVENT = 'auth:session-refreshed'
export const SESSION_EXPIRED_EVENT = 'auth:session-expired'

export interface SessionRefreshedDetail {
  user: User
}

export function announceSessionRefreshed(user: User): void {
  window.dispatchEvent(
    new CustomEvent<SessionRefreshedDetail>(SESSION_REFRESHED_EVENT, { detail: { user } }),
  )
}

export function announceSessionExpired(): void {
  window.dispatchEvent(new CustomEvent(SESSION_EXPIRED_EVENT))
}
