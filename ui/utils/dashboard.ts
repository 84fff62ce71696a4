import { differenceInMinutes, format, getISODay, isSameYear, startOfDay, subDays } from 'date-fns'
import type { Note } from '@/services/notes.service'
import type { Plan } from '@/services/plans.service'
import type { User } from '@/services/user'
import { readStorage, writeStorageJson } from '@/storage'
import { countOf } from './planProgress'

export function greeting(now: Date): string {
  const hour = now.getHours()
  if (hour < 12) return 'Good morning'
  return hour < 17 ? 'Good afternoon' : 'Good evening'
}

/** Days left until Sunday, counted on the local calendar (Monday = 1 … Sunday = 7). */
export function sundayCountdown(today: Date): string {
  const weekday = getISODay(today)
  if (weekday === 7) return 'Blessings on your service today'
  if (weekday === 6) return 'Tomorrow is Sunday — preparing?'
  return `${countOf(7 - weekday, 'day')} until Sunday`
}

export const isSunday = (today: Date) => getISODay(today) === 7

export function activePlansLine(isLoading: boolean, activeCount: number): string {
  if (isLoading) return 'Loading your reading plans…'
  if (activeCount === 0) return 'No active reading plans yet — start one to build a daily habit'
  return `${countOf(activeCount, 'active reading plan')} in progress`
}

// --- The Get-started checklist ------------------------------------------------------------

export const SETUP_GUIDE_KEY = 'kovalin:setup-guide'

export type SetupStepId = 'profile' | 'plan' | 'invite'

export interface SetupStep {
  id: SetupStepId
  title: string
  text: string
  button: string
  route: string
}

export const SETUP_STEPS: readonly SetupStep[] = [
  {
    id: 'profile',
    title: 'Set up your profile',
    text: 'Add your display name so your church family knows who you are.',
    button: 'Open settings',
    route: 'settings',
  },
  {
    id: 'plan',
    title: 'Begin a reading plan',
    text: 'Walk through Scripture day-by-day, on your own or with friends. You can build your own or join one.',
    button: 'Browse plans',
    route: 'plans',
  },
  {
    id: 'invite',
    title: 'Invite your congregation',
    text: 'Share verse notes, reading plans, and Sunday slides with your church community.',
    button: 'View community',
    route: 'community',
  },
]

export interface SetupGuideState {
  dismissed: boolean
  skipped: SetupStepId[]
}

const STEP_IDS = new Set<string>(SETUP_STEPS.map((step) => step.id))

const isStepId = (value: unknown): value is SetupStepId =>
  typeof value === 'string' && STEP_IDS.has(value)

export function readSetupGuide(): SetupGuideState {
  const fallback: SetupGuideState = { dismissed: false, skipped: [] }
  const text = readStorage(SETUP_GUIDE_KEY)
  if (!text) return fallback
  let stored: unknown
  try {
    stored = JSON.parse(text)
  } catch {
    return fallback
  }
  if (typeof stored !== 'object' || stored === null) return fallback
  const { dismissed, skipped } = stored as Record<string, unknown>
  return {
    dismissed: dismissed === true,
    skipped: Array.isArray(skipped) ? [...new Set(skipped.filter(isStepId))] : [],
  }
}

export const writeSetupGuide = (state: SetupGuideState) => writeStorageJson(SETUP_GUIDE_KEY, state)

export interface SetupFacts {
  displayName: string | undefined
  planCount: number
  churchId: string | null | undefined
}

export function isStepDone(id: SetupStepId, facts: SetupFacts): boolean {
  if (id === 'profile') return (facts.displayName ?? '') !== ''
  if (id === 'plan') return facts.planCount > 0
  return Boolean(facts.churchId)
}

/** The first step, in table order, that passes the test; null when none does. */
export const firstStep = (test: (step: SetupStep) => boolean) => SETUP_STEPS.find(test)?.id ?? null

// --- The activity history -----------------------------------------------------------------

export type ActivityType =
  'note_created' | 'note_updated' | 'plan_created' | 'plan_joined' | 'account_created'

export interface ActivityItem {
  id: string
  type: ActivityType
  timestamp: Date
  label: string
  detail: string
  route: { name: string; params?: Record<string, string> }
}

const NOTE_EXCERPT_LENGTH = 80
const EDIT_THRESHOLD_MS = 60000

function noteDetail(note: Note): string {
  if (!note.content) return note.verseRef
  const excerpt = note.content.slice(0, NOTE_EXCERPT_LENGTH)
  const more = note.content.length > NOTE_EXCERPT_LENGTH ? '…' : ''
  return `${note.verseRef} — ${excerpt}${more}`
}

function noteActivity(note: Note): ActivityItem[] {
  const detail = noteDetail(note)
  const route = { name: 'notes' }
  const created = new Date(note.createdAt)
  const updated = new Date(note.updatedAt)
  const items: ActivityItem[] = [
    {
      id: `note-created-${note.id}`,
      type: 'note_created',
      timestamp: created,
      label: 'Added a verse note',
      detail,
      route,
    },
  ]
  if (updated.getTime() - created.getTime() > EDIT_THRESHOLD_MS) {
    items.push({
      id: `note-updated-${note.id}`,
      type: 'note_updated',
      timestamp: updated,
      label: 'Updated a verse note',
      detail,
      route,
    })
  }
  return items
}

function planActivity(plan: Plan, userId: string): ActivityItem[] {
  const route = { name: 'plan-detail', params: { id: plan.id } }
  const mine = userId.toLowerCase()
  if (plan.createdBy.toLowerCase() === mine) {
    return [
      {
        id: `plan-created-${plan.id}`,
        type: 'plan_created',
        timestamp: new Date(plan.createdAt),
        label: 'Created a reading plan',
        detail: plan.title,
        route,
      },
    ]
  }
  const joined = plan.participants.find((participant) => participant.userId.toLowerCase() === mine)
  if (!joined) return []
  return [
    {
      id: `plan-joined-${plan.id}`,
      type: 'plan_joined',
      timestamp: new Date(joined.joinedAt),
      label: 'Joined a reading plan',
      detail: plan.title,
      route,
    },
  ]
}

/** Everything the user did that the stores know of, newest first. */
export function buildActivity(
  notes: readonly Note[],
  plans: readonly Plan[],
  user: User | null,
): ActivityItem[] {
  const items = [
    ...notes.flatMap(noteActivity),
    ...(user ? plans.flatMap((plan) => planActivity(plan, user.id)) : []),
  ]
  if (user?.createdAt) {
    items.push({
      id: 'account-created',
      type: 'account_created',
      timestamp: new Date(user.createdAt),
      label: 'Joined Kovalin',
      detail: user.displayName,
      route: { name: 'settings' },
    })
  }
  return items.sort((left, right) => right.timestamp.getTime() - left.timestamp.getTime())
}

export type ActivityGroupLabel = 'Today' | 'Yesterday' | 'This week' | 'Earlier'

export interface ActivityGroup {
  label: ActivityGroupLabel
  items: ActivityItem[]
}

/** Groups by local calendar day: midnights, never 24-hour steps, so DST days count as days. */
export function groupActivity(items: readonly ActivityItem[], now: Date): ActivityGroup[] {
  const today = startOfDay(now)
  const yesterday = subDays(today, 1)
  const weekAgo = subDays(today, 7)
  const labelOf = (at: Date): ActivityGroupLabel => {
    if (at >= today) return 'Today'
    if (at >= yesterday) return 'Yesterday'
    return at >= weekAgo ? 'This week' : 'Earlier'
  }
  const order: ActivityGroupLabel[] = ['Today', 'Yesterday', 'This week', 'Earlier']
  return order
    .map((label) => ({ label, items: items.filter((item) => labelOf(item.timestamp) === label) }))
    .filter((group) => group.items.length > 0)
}

export function activityTimeLabel(at: Date, now: Date): string {
  const minutes = differenceInMinutes(now, at)
  if (minutes < 1) return 'Just now'
  if (minutes < 60) return `${minutes}m ago`
  const hours = Math.floor(minutes / 60)
  if (hours < 24) return `${hours}h ago`
  if (hours < 168) return format(at, 'EEE')
  return isSameYear(at, now) ? format(at, 'MMM d') : format(at, 'MMM d, yyyy')
}
