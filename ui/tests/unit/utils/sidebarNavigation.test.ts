import { describe, expect, it } from 'vitest'
import { isItemActive, sidebarNavigation } from '@/utils/sidebarNavigation'

const outline = (isAdmin: boolean, activePlanCount = 0) =>
  sidebarNavigation({ isAdmin, activePlanCount }).map((group) => [
    group.label,
    group.items.map((item) => `${item.label}->${item.route}${item.badge ? `(${item.badge})` : ''}`),
  ])

describe('sidebar navigation', () => {
  it('shows the three groups in order and no Admin group for other roles', () => {
    expect(outline(false)).toEqual([
      ['Study', ['Dashboard->dashboard', 'Calendar->calendar']],
      ['Scripture', ['Bible->bible', 'Plans->plans']],
      ['Sunday', ['Notations->notes', 'Presenter->presenter', 'Community->community']],
    ])
  })

  it('adds the Admin group for an administrator', () => {
    expect(outline(true).at(-1)).toEqual(['Admin', ['Admin Panel->admin']])
  })

  it.each([
    [0, 'Plans->plans'],
    [3, 'Plans->plans(3)'],
  ])('with %d active plans the Plans item reads %s', (count, expected) => {
    expect(outline(false, count)[1]?.[1]).toContain(expected)
  })

  it.each([
    [false, []],
    [true, ['Presenter']],
  ])('with a presentation live %s the items marked live are %j', (presentationLive, live) => {
    const items = sidebarNavigation({ isAdmin: true, activePlanCount: 0, presentationLive })
    const marked = items.flatMap((group) => group.items).filter((item) => item.live)
    expect(marked.map((item) => item.label)).toEqual(live)
  })

  it.each([
    ['bible', ['', 'bible'], true],
    ['plans', [undefined, 'plan-detail'], false],
    ['dashboard', [undefined, 'bible'], false],
    [undefined, [undefined, 'bible'], false],
  ])('item %s against matched %j is active: %s', (route, matched, expected) => {
    expect(isItemActive(route, matched)).toBe(expected)
  })
})
