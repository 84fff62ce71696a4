import { effectScope } from 'vue'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useToday } from '@/composables/useToday'
import type { Note } from '@/services/notes.service'
import type { Plan } from '@/services/plans.service'
import {
  SETUP_GUIDE_KEY,
  activePlansLine,
  activityTimeLabel,
  buildActivity,
  greeting,
  groupActivity,
  readSetupGuide,
  sundayCountdown,
  type ActivityItem,
} from '@/utils/dashboard'
import { parseMarkup } from '@/utils/docMarkup'
import { memberUser } from '../../support/users'
import { FAR_APART_TIME_ZONES, useTimeZone } from '../support/timeZone'

/** A local wall-clock time from year, month (0-based), day, and optional hour, minute, second. */
function local(...parts: readonly number[]): Date {
  const [year = 0, month = 0, day = 1, hour = 0, minute = 0, second = 0] = parts
  return new Date(year, month, day, hour, minute, second)
}

function note(id: string, createdAt: Date, updatedAt: Date, content = ''): Note {
  return {
    id,
    verseRef: 'JHN.3.16',
    content,
    tags: [],
    isShared: false,
    createdAt: createdAt.toISOString(),
    updatedAt: updatedAt.toISOString(),
  }
}

function plan(id: string, changes: Partial<Plan>): Plan {
  return {
    id,
    title: `Plan ${id}`,
    description: null,
    status: 'Active',
    isPublic: true,
    createdBy: 'someone-else',
    createdAt: '2026-12-01T09:00:00Z',
    days: [],
    participants: [],
    ...changes,
  }
}

const item = (at: Date): ActivityItem => ({
  id: at.toISOString(),
  type: 'note_created',
  timestamp: at,
  label: 'Added a verse note',
  detail: '',
  route: { name: 'notes' },
})

describe.each(FAR_APART_TIME_ZONES)('local calendar days in $zone', ({ zone, offsetMinutes }) => {
  useTimeZone(zone)

  it('runs in that zone', () => {
    expect(local(2026, 5, 1).getTimezoneOffset()).toBe(offsetMinutes)
  })

  it.each([
    [[2026, 11, 14, 0, 5], '6 days until Sunday'],
    [[2026, 11, 16, 23, 59], '4 days until Sunday'],
    [[2026, 11, 18, 0, 1], '2 days until Sunday'],
    [[2026, 11, 18, 23, 59], '2 days until Sunday'],
    [[2026, 11, 19, 0, 0], 'Tomorrow is Sunday — preparing?'],
    [[2026, 11, 20, 23, 59], 'Blessings on your service today'],
    [[2026, 11, 19, 18, 0], 'Tomorrow is Sunday — preparing?'],
  ] as const)('%j: %s', (today, countdown) => {
    expect(sundayCountdown(local(...today))).toBe(countdown)
  })

  it.each([
    [[2026, 11, 14, 11, 59], 'Good morning'],
    [[2026, 11, 14, 12, 0], 'Good afternoon'],
    [[2026, 11, 14, 17, 0], 'Good evening'],
  ] as const)('greets at %j with %s', (now, text) => {
    expect(greeting(local(...now))).toBe(text)
  })

  describe('a screen left open', () => {
    afterEach(() => vi.useRealTimers())

    it('moves to the next date at each local midnight, and stops when closed', () => {
      vi.useFakeTimers()
      vi.setSystemTime(local(2026, 11, 19, 23, 59, 30))
      const scope = effectScope()
      const today = scope.run(() => useToday())
      const dateShown = () => [today?.value.getDate(), sundayCountdown(today?.value ?? new Date())]
      expect(dateShown()).toEqual([19, 'Tomorrow is Sunday — preparing?'])
      vi.advanceTimersByTime(29_000)
      expect(dateShown()).toEqual([19, 'Tomorrow is Sunday — preparing?'])
      vi.advanceTimersByTime(2_000)
      expect(dateShown()).toEqual([20, 'Blessings on your service today'])
      vi.advanceTimersByTime(24 * 60 * 60 * 1000)
      expect(dateShown()).toEqual([21, '6 days until Sunday'])
      scope.stop()
      expect(vi.getTimerCount()).toBe(0)
    })
  })

  it('groups by local midnights', () => {
    const now = local(2026, 11, 16, 0, 30)
    const items = [
      local(2026, 11, 16, 0, 0),
      local(2026, 11, 15, 23, 59),
      local(2026, 11, 15, 0, 0),
      local(2026, 11, 14, 23, 59),
      local(2026, 11, 9, 0, 0),
      local(2026, 11, 8, 23, 59),
    ].map(item)
    expect(groupActivity(items, now).map((group) => [group.label, group.items.length])).toEqual([
      ['Today', 1],
      ['Yesterday', 2],
      ['This week', 2],
      ['Earlier', 1],
    ])
  })

  it.each([
    [[2026, 11, 16, 12, 0, 30], 'Just now'],
    [[2026, 11, 16, 12, 5], 'Just now'],
    [[2026, 11, 16, 11, 55], '5m ago'],
    [[2026, 11, 15, 13, 0], '23h ago'],
    [[2026, 11, 15, 11, 0], 'Tue'],
    [[2026, 11, 8, 12, 0], 'Dec 8'],
    [[2025, 11, 14, 12, 0], 'Dec 14, 2025'],
  ] as const)('labels %j as %s at noon on Wednesday', (at, label) => {
    expect(activityTimeLabel(local(...at), local(2026, 11, 16, 12, 0, 45))).toBe(label)
  })
})

describe('activity', () => {
  const created = new Date('2026-12-10T10:00:00Z')
  const after = (ms: number) => new Date(created.getTime() + ms)

  it.each([
    [60000, ['note-created-n']],
    [61000, ['note-updated-n', 'note-created-n']],
  ])('a note edited %i ms after creation yields %j', (edited, ids) => {
    const items = buildActivity([note('n', created, after(edited))], [], null)
    expect(items.map((entry) => entry.id)).toEqual(ids)
  })

  it.each([
    [80, 'JHN.3.16 — ' + 'a'.repeat(80)],
    [81, 'JHN.3.16 — ' + 'a'.repeat(80) + '…'],
    [0, 'JHN.3.16'],
  ])('a note with %i characters reads %s', (length, detail) => {
    const [entry] = buildActivity([note('n', created, created, 'a'.repeat(length))], [], null)
    expect(entry?.detail).toBe(detail)
  })

  it('counts plans created over plans joined, the account last, newest first', () => {
    const me = memberUser.id.toUpperCase()
    const participant = (joinedAt: string) => ({
      userId: me,
      displayName: 'Ruth',
      currentDay: 0,
      joinedAt,
    })
    const items = buildActivity(
      [],
      [
        plan('own', { createdBy: me, participants: [participant('2026-12-05T00:00:00Z')] }),
        plan('joined', { participants: [participant('2026-12-06T00:00:00Z')] }),
        plan('other', {}),
      ],
      { ...memberUser, createdAt: '2026-01-01T00:00:00Z' },
    )
    expect(items.map((entry) => [entry.id, entry.label])).toEqual([
      ['plan-joined-joined', 'Joined a reading plan'],
      ['plan-created-own', 'Created a reading plan'],
      ['account-created', 'Joined Kovalin'],
    ])
  })

  it.each([
    [true, 3, 'Loading your reading plans…'],
    [false, 0, 'No active reading plans yet — start one to build a daily habit'],
    [false, 1, '1 active reading plan in progress'],
    [false, 2, '2 active reading plans in progress'],
  ])('plans line while loading %s with %i active: %s', (loading, count, line) => {
    expect(activePlansLine(loading, count)).toBe(line)
  })
})

describe('setup guide record', () => {
  beforeEach(() => localStorage.clear())

  it.each([
    ['absent', null, { dismissed: false, skipped: [] }],
    ['unparsable', '{', { dismissed: false, skipped: [] }],
    ['valid', '{"dismissed":true,"skipped":["plan"]}', { dismissed: true, skipped: ['plan'] }],
    [
      'with unknown and repeated steps',
      '{"dismissed":"yes","skipped":["plan","x","plan",3]}',
      { dismissed: false, skipped: ['plan'] },
    ],
  ])('%s reads as %j', (_case, text, state) => {
    if (text !== null) localStorage.setItem(SETUP_GUIDE_KEY, text)
    expect(readSetupGuide()).toEqual(state)
  })
})

describe('documentation markup', () => {
  it('turns lines into headings, bullets and paragraphs with bold spans, never HTML', () => {
    const body = `
## Title
**Sub**
- a **bold** point
<img src=x onerror=alert(1)>

****
an **unpaired marker`
    expect(parseMarkup(body)).toEqual([
      { kind: 'heading', spans: [{ text: 'Title', bold: false }] },
      { kind: 'subheading', spans: [{ text: 'Sub', bold: false }] },
      {
        kind: 'bullet',
        spans: [
          { text: 'a ', bold: false },
          { text: 'bold', bold: true },
          { text: ' point', bold: false },
        ],
      },
      { kind: 'paragraph', spans: [{ text: '<img src=x onerror=alert(1)>', bold: false }] },
      { kind: 'paragraph', spans: [] },
      { kind: 'paragraph', spans: [{ text: 'an **unpaired marker', bold: false }] },
    ])
  })
})
