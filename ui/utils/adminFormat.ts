import type { UserRole } from '@/services/user'

export const ADMIN_PAGE_SIZE = 25
const DAY_MS = 86_400_000

/**
 * "Showing 26–50 of 120" for the rows of a loaded page of the user list; rows deleted from the
 * page since it loaded are no longer counted.
 */
export function pageSummary(
  page: number,
  rowCount: number,
  total: number,
  pageSize = ADMIN_PAGE_SIZE,
): string {
  const all = total.toLocaleString()
  if (rowCount === 0) return `Showing 0 of ${all}`
  const first = (page - 1) * pageSize + 1
  const last = first + rowCount - 1
  return `Showing ${first.toLocaleString()}–${last.toLocaleString()} of ${all}`
}

export function hasNextPage(page: number, total: number, pageSize = ADMIN_PAGE_SIZE): boolean {
  return page * pageSize < total
}

function parsedDate(iso: string | null | undefined): Date | null {
  if (!iso) return null
  const date = new Date(iso)
  return Number.isNaN(date.getTime()) ? null : date
}

/** "05 Mar 2026, 14:07": British order, 24-hour clock. */
export function fullDate(iso: string | null | undefined): string {
  const date = parsedDate(iso)
  if (!date) return '—'
  return date.toLocaleString('en-GB', {
    day: '2-digit',
    month: 'short',
    year: 'numeric',
    hour: '2-digit',
    minute: '2-digit',
  })
}

/** "Today", "Yesterday", "3d ago", then the plain British date from a week on. */
export function relativeDate(iso: string | null | undefined, now = new Date()): string {
  const date = parsedDate(iso)
  if (!date) return '—'
  const days = Math.floor((now.getTime() - date.getTime()) / DAY_MS)
  // A date a little ahead of this machine's clock still reads as today.
  if (days <= 0) return 'Today'
  if (days === 1) return 'Yesterday'
  if (days < 7) return `${days}d ago`
  return date.toLocaleDateString('en-GB', { day: '2-digit', month: 'short', year: 'numeric' })
}

export type RoleTone = 'violet' | 'brand' | 'warning' | 'neutral'

const ROLE_TONES: Record<UserRole, RoleTone> = {
  Admin: 'violet',
  Pastor: 'brand',
  Presenter: 'warning',
  Member: 'neutral',
}

export function roleTone(role: string): RoleTone {
  return ROLE_TONES[role as UserRole] ?? 'neutral'
}

/** Share of active users in whole percent; 0 when there are no users. */
export function activeShare(activeUsers: number, totalUsers: number | undefined): number {
  if (!totalUsers) return 0
  return Math.round((activeUsers / totalUsers) * 100)
}
