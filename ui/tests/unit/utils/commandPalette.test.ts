import { describe, expect, it } from 'vitest'
import { filterPaletteEntries, PALETTE_ENTRIES, stepSelection } from '@/utils/commandPalette'

const labels = (query: string) => filterPaletteEntries(PALETTE_ENTRIES, query).map((e) => e.label)

describe('palette filtering', () => {
  it('lists the eight entries in order for an empty query', () => {
    expect(PALETTE_ENTRIES.map((entry) => [entry.id, entry.route])).toEqual([
      ['go-dashboard', 'dashboard'],
      ['go-bible', 'bible'],
      ['go-plans', 'plans'],
      ['go-notes', 'notes'],
      ['go-presenter', 'presenter'],
      ['go-community', 'community'],
      ['go-inbox', 'inbox'],
      ['go-settings', 'settings'],
    ])
    expect(labels('   ')).toHaveLength(8)
  })

  it.each([
    ['note', ['Notations']],
    ['  NOTE ', ['Notations']],
    ['re', ['Reading Plans', 'Presenter']],
    ['open', ['Open Bible']],
    ['zebra', []],
  ])('%j keeps %j', (query, expected) => {
    expect(labels(query)).toEqual(expected)
  })
})

describe('palette selection steps', () => {
  it.each([
    [0, 1, 3, 1],
    [2, 1, 3, 2],
    [0, -1, 3, 0],
    [2, -1, 3, 1],
    [0, 1, 0, 0],
  ] as const)('from %d by %d among %d gives %d', (index, direction, count, expected) => {
    expect(stepSelection(index, direction, count)).toBe(expected)
  })
})
