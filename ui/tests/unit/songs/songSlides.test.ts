import { describe, expect, it } from 'vitest'
import { chordsOfPieces } from '@/utils/songChords'
import { songSlides } from '@/utils/songEditor'
import { pairedTexts, songOrderSlides } from '@/utils/serviceOrder'
import { readServiceItem, type SongContent } from '@/utils/serviceRecords'
import type { Song } from '@/utils/songRecords'

const song: Song = {
  id: 'custom-1',
  title: 'Nanni',
  order: [0, 1, 0],
  sections: [
    { type: 'verse', label: 'Verse 1', text: 'a b', chords: '[C]a [G]b', translation: 'one' },
    { type: 'chorus', label: 'Chorus', text: 'c', translation: 'two' },
  ],
}

describe('song slides', () => {
  it('follow the sung order, plain for the audience, chords for the stage', () => {
    expect(
      songSlides(song).map(({ sectionLabel, text, chords }) => [sectionLabel, text, chords]),
    ).toEqual([
      ['Verse 1', 'a b', '[C]a [G]b'],
      ['Chorus', 'c', undefined],
      ['Verse 1', 'a b', '[C]a [G]b'],
    ])
  })

  it('give each piece of a long section the chords of its own lines', () => {
    const lines = Array.from({ length: 24 }, (_, index) => `line ${index}`)
    const long: Song = {
      id: 'custom-2',
      title: 'Long',
      sections: [
        {
          type: 'verse',
          label: 'Verse 1',
          text: lines.join('\n'),
          chords: lines.map((line) => `[D]${line}`).join('\n'),
        },
      ],
    }
    const slides = songSlides(long)
    expect(slides.length).toBeGreaterThan(1)
    for (const slide of slides) {
      expect(slide.chords?.replace(/\[D\]/g, '')).toBe(slide.text)
    }
  })

  it('leave chords off a piece cut inside a line', () => {
    expect(chordsOfPieces('[G]one two\n[C]three', ['one', 'two\nthree'])).toEqual([
      undefined,
      undefined,
    ])
    expect(chordsOfPieces('[G]one two\n[C]three', ['one two', 'three'])).toEqual([
      '[G]one two',
      '[C]three',
    ])
  })
})

describe('a second language in the running order', () => {
  const content: SongContent = {
    songId: song.id,
    title: song.title,
    sections: song.sections,
    order: ['Verse 1', 'Chorus'],
  }
  const second = (item: SongContent) => songOrderSlides(item).map((slide) => slide.secondText)

  it.each<[string, SongContent['second'], (string | undefined)[]]>([
    ['none', undefined, [undefined, undefined]],
    ['the song’s own translation', { source: 'own' }, ['one', 'two']],
    [
      'a linked song, a section it lacks left in one language',
      { source: 'song', songId: 'custom-en', title: 'Thanks', texts: ['Thank you', ''] },
      ['Thank you', undefined],
    ],
  ])('%s', (_case, choice, expected) => {
    expect(second({ ...content, ...(choice ? { second: choice } : {}) })).toEqual(expected)
  })

  it('pairs a linked song by label, else by place', () => {
    const linked = [
      { type: 'chorus' as const, label: 'Chorus', text: 'Praise' },
      { type: 'verse' as const, label: 'Verse 9', text: 'Thanks' },
    ]
    expect(pairedTexts(song.sections, linked)).toEqual(['Praise', 'Praise'])
    expect(pairedTexts(song.sections, linked.slice(1))).toEqual(['Thanks', ''])
  })

  it.each<[string, unknown, SongContent['second']]>([
    ['own', { source: 'own' }, { source: 'own' }],
    [
      'a linked song',
      { source: 'song', songId: 's', title: 'T', texts: ['x', 'y'] },
      { source: 'song', songId: 's', title: 'T', texts: ['x', 'y'] },
    ],
    [
      'texts that do not match the sections',
      { source: 'song', songId: 's', texts: ['x'] },
      undefined,
    ],
    ['an unknown source', { source: 'other' }, undefined],
  ])('a stored choice of %s reads back', (_case, stored, expected) => {
    const item = readServiceItem({
      id: 'item-1',
      kind: 'song',
      title: 'Nanni',
      content: { ...content, second: stored },
    })
    expect(item?.kind === 'song' ? item.content.second : 'not a song').toEqual(expected)
  })
})
