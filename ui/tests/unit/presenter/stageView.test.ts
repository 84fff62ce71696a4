import { mount } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import StageView from '@/components/presenter/stage/StageView.vue'
import type { LiveStatus } from '@/utils/liveStatus'
import { chordedLines, clockText, elapsedText, stageNext } from '@/utils/stageDisplay'
import { standInForResizeObserver } from '../../support/resizeObserver'

const NOW = new Date('2026-12-20T11:12:40Z')

/** The hymn's chorus live, second of four, with the verse after it. */
const CHORUS: LiveStatus = {
  live: true,
  serviceName: 'Advent 4',
  startedAt: '2026-12-20T10:30:00Z',
  items: [{ index: 0, title: 'Morning hymn', kind: 'song', slideCount: 4 }],
  item: { index: 0, title: 'Morning hymn', kind: 'song' },
  slide: {
    index: 1,
    count: 4,
    heading: 'Chorus',
    text: 'Praise with elation\nPraise every morning',
  },
  next: { kind: 'slide', title: 'Verse 2', text: 'Sweet the rain' },
  blanked: false,
  textHidden: false,
  message: '',
}

describe('reading chords', () => {
  it.each([
    {
      line: '[G]Amazing [D]grace',
      words: [[{ chord: 'G', lyrics: 'Amazing' }], [{ chord: 'D', lyrics: 'grace' }]],
    },
    {
      line: 'How [C]sweet the [G/B]sound',
      words: [
        [{ chord: '', lyrics: 'How' }],
        [{ chord: 'C', lyrics: 'sweet' }],
        [{ chord: '', lyrics: 'the' }],
        [{ chord: 'G/B', lyrics: 'sound' }],
      ],
    },
    {
      line: 'A[Em]ma[D]zing',
      words: [
        [
          { chord: '', lyrics: 'A' },
          { chord: 'Em', lyrics: 'ma' },
          { chord: 'D', lyrics: 'zing' },
        ],
      ],
    },
    {
      line: 'that saved [A7]',
      words: [
        [{ chord: '', lyrics: 'that' }],
        [{ chord: '', lyrics: 'saved' }],
        [{ chord: 'A7', lyrics: '' }],
      ],
    },
    { line: '', words: [] },
  ])('puts each chord on the syllable it comes before: "$line"', ({ line, words }) => {
    expect(chordedLines(line)).toEqual([words])
  })

  it('keeps the lines of a section apart', () => {
    expect(chordedLines('[G]One\n\nTwo')).toHaveLength(3)
  })
})

describe('the stage’s times and labels', () => {
  it.each([
    { startedAt: '2026-12-20T11:00:00Z', text: '12:40' },
    { startedAt: '2026-12-20T09:07:31Z', text: '2:05:09' },
    { startedAt: '2026-12-20T11:30:00Z', text: '00:00' },
    { startedAt: null, text: '' },
    { startedAt: 'not a time', text: '' },
  ])('writes the time since $startedAt as "$text"', ({ startedAt, text }) => {
    expect(elapsedText(startedAt, NOW)).toBe(text)
  })

  it('writes the clock in hours and minutes of the given locale', () => {
    const local = new Date(2026, 11, 20, 18, 5, 59)
    expect(clockText(local, 'en-GB')).toBe('18:05')
    expect(clockText(local, 'en-US')).toMatch(/^06:05\sPM$/)
  })

  it.each([
    {
      next: CHORUS.next,
      serviceName: 'Advent 4',
      shown: { label: 'Next', text: 'Sweet the rain' },
    },
    {
      next: { kind: 'item', title: 'Notices', text: 'Meeting Summary' } as const,
      serviceName: 'Advent 4',
      shown: { label: 'Next: Notices', text: 'Meeting Summary' },
    },
    {
      next: { kind: 'end', title: '', text: '' } as const,
      serviceName: 'Advent 4',
      shown: { label: 'End of service', text: '' },
    },
    {
      next: { kind: 'end', title: '', text: '' } as const,
      serviceName: null,
      shown: { label: 'End of presentation', text: '' },
    },
    { next: null, serviceName: null, shown: null },
  ])('labels what comes next: $shown.label', ({ next, serviceName, shown }) => {
    expect(stageNext({ ...CHORUS, next, serviceName })).toEqual(shown)
  })
})

describe('the stage view', () => {
  let wrapper: ReturnType<typeof mount> | null = null
  afterEach(() => wrapper?.unmount())

  function draw(status: LiveStatus) {
    standInForResizeObserver()
    wrapper = mount(StageView, { props: { status, now: NOW } })
    return wrapper
  }

  const text = (testId: string) => wrapper!.find(`[data-testid="${testId}"]`).text()

  it('shows the live slide, what comes next, where it stands and the time since the start', () => {
    draw(CHORUS)
    expect(text('stage-current-text')).toBe('Praise with elation\nPraise every morning')
    expect(text('stage-next')).toContain('Sweet the rain')
    expect(text('stage-position')).toBe('Morning hymn · 2 of 4')
    expect(text('stage-elapsed')).toBe('42:40')
    expect(wrapper!.find('[data-testid="stage-message"]').exists()).toBe(false)
  })

  it('shows the operator’s message in its banner, and the blank and hidden-text marks', () => {
    draw({ ...CHORUS, message: 'Two minutes', blanked: true, textHidden: true })
    expect(text('stage-message')).toBe('Two minutes')
    expect(wrapper!.text()).toContain('Blank')
    expect(wrapper!.text()).toContain('Text hidden')
  })

  it('stands each chord above its syllable, with a chord line over a line without chords', () => {
    const chords = '[G]Praise with [D]elation\nPraise every morning'
    draw({ ...CHORUS, slide: { ...CHORUS.slide!, chords } })
    const lines = wrapper!.findAll('.stage-view__line')
    expect(lines).toHaveLength(2)
    const syllables = (line: number) =>
      lines[line]!.findAll('.stage-view__syllable').map((syllable) =>
        syllable.findAll('span').map((part) => part.text()),
      )
    expect(syllables(0)).toEqual([
      ['G', 'Praise'],
      ['', 'with'],
      ['D', 'elation'],
    ])
    expect(syllables(1)).toEqual([
      ['', 'Praise'],
      ['', 'every'],
      ['', 'morning'],
    ])
    expect(wrapper!.find('[data-testid="stage-current-text"]').exists()).toBe(false)
  })

  it('says so when nothing is live', () => {
    draw({ ...CHORUS, live: false, item: null, slide: null, next: null, startedAt: null })
    expect(text('stage-current')).toBe('Nothing is live')
    expect(wrapper!.find('[data-testid="stage-next"]').exists()).toBe(false)
    expect(wrapper!.find('[data-testid="stage-elapsed"]').exists()).toBe(false)
  })
})
