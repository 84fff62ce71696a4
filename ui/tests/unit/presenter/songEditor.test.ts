import { describe, expect, it } from 'vitest'
import type { Song, SongSection } from '@/utils/songRecords'
import {
  emptySongForm,
  nextSection,
  presentsSong,
  readSongForm,
  songFormOf,
  songRowCount,
  songRowDetail,
  songSlides,
  withoutSection,
  type SongForm,
} from '@/utils/songEditor'

const section = (type: SongSection['type'], label: string = type, text = ''): SongSection => ({
  type,
  label,
  text,
})

describe('adding a section', () => {
  it.each<[SongSection[], string, string]>([
    [[section('verse', 'Verse 1')], 'chorus', 'Chorus'],
    [[section('verse'), section('chorus')], 'verse', 'Verse 2'],
    [[section('verse'), section('verse'), section('chorus')], 'verse', 'Verse 3'],
    [[section('verse'), section('verse'), section('verse'), section('chorus')], 'bridge', 'Bridge'],
    [
      [section('verse'), section('verse'), section('verse'), section('chorus'), section('bridge')],
      'outro',
      'Outro',
    ],
    [
      [
        section('verse'),
        section('verse'),
        section('verse'),
        section('chorus'),
        section('bridge'),
        section('outro'),
      ],
      'verse',
      'Verse 4',
    ],
  ])('after %j comes a %s labelled %j', (sections, type, label) => {
    expect(nextSection(sections)).toEqual({ type, label, text: '' })
  })

  it('removing the only section leaves one empty first verse', () => {
    expect(withoutSection([section('chorus', 'Chorus', 'x')], 0)).toEqual([
      { type: 'verse', label: 'Verse 1', text: '' },
    ])
    expect(withoutSection([section('verse'), section('chorus')], 0)).toEqual([section('chorus')])
  })
})

const form = (fields: Partial<SongForm>): SongForm => ({
  ...emptySongForm(),
  title: 'Be Thou My Vision',
  sections: [section('verse', ' Verse 1 ', ' Be Thou my vision ')],
  ...fields,
})

describe('reading the song form', () => {
  it.each<[Partial<SongForm>, unknown]>([
    [{ title: '   ' }, null],
    [
      { sections: [section('verse', 'Verse 1', '  ')] },
      {
        problem: {
          title: 'No lyrics added',
          message: 'Enter lyrics for at least one section before saving.',
        },
      },
    ],
    [
      { year: '0' },
      { problem: { title: 'Invalid year', message: 'Enter a valid year or leave it blank.' } },
    ],
    [
      { year: 'abc' },
      { problem: { title: 'Invalid year', message: 'Enter a valid year or leave it blank.' } },
    ],
    [
      { year: ' 17x9 ', author: ' Dallan ' },
      {
        draft: {
          title: 'Be Thou My Vision',
          author: 'Dallan',
          year: 17,
          sections: [{ type: 'verse', label: 'Verse 1', text: 'Be Thou my vision' }],
        },
      },
    ],
    [
      { sections: [section('chorus', '  ', 'Refrain'), section('verse', 'Verse 2', '')] },
      {
        draft: {
          title: 'Be Thou My Vision',
          sections: [{ type: 'chorus', label: 'chorus', text: 'Refrain' }],
        },
      },
    ],
    [
      {
        ccli: ' CCLI #70-12 ',
        copyright: ' © 2020 ',
        sections: [section('verse', 'Verse 1', ' [G]Be Thou my [D]vision \n O Lord ')],
      },
      {
        draft: {
          title: 'Be Thou My Vision',
          ccli: '7012',
          copyright: '© 2020',
          sections: [
            {
              type: 'verse',
              label: 'Verse 1',
              text: 'Be Thou my vision\nO Lord',
              chords: '[G]Be Thou my [D]vision\nO Lord',
            },
          ],
        },
      },
    ],
  ])('%j reads as %j', (fields, reading) => {
    expect(readSongForm(form(fields))).toEqual(reading)
  })

  it('an edited song fills the form, absent author and year left empty', () => {
    const song: Song = { id: 'custom-1', title: 'Song', sections: [section('verse', 'V', 'a')] }
    expect(songFormOf(song)).toEqual({
      title: 'Song',
      author: '',
      year: '',
      copyright: '',
      ccli: '',
      sections: song.sections,
      kept: { sectionCount: 1 },
    })
    expect(songFormOf({ ...song, year: 1779, author: 'John Newton' }).year).toBe('1779')
  })

  const sung: Song = {
    id: 'custom-2',
    title: 'Sung',
    order: [0, 1, 0],
    language: 'ml',
    translationLanguage: 'en',
    sections: [
      { type: 'verse', label: 'Verse 1', text: 'a b', chords: '[C]a [G]b', translation: 'x' },
      { type: 'chorus', label: 'Chorus', text: 'c' },
    ],
  }

  it('shows chords in the lyrics and reads back the same song', () => {
    const edited = songFormOf(sung)
    expect(edited.sections[0]?.text).toBe('[C]a [G]b')
    expect(readSongForm(edited)).toEqual({ draft: { ...sung, id: undefined } })
  })

  it('drops the sung order once a section is taken away, keeping the rest', () => {
    const edited = songFormOf(sung)
    const reading = readSongForm({ ...edited, sections: edited.sections.slice(0, 1) })
    expect(reading).toEqual({
      draft: {
        title: 'Sung',
        language: 'ml',
        translationLanguage: 'en',
        sections: [sung.sections[0]],
      },
    })
  })
})

const song = (fields: Partial<Song>): Song => ({ id: 'x', title: 'T', sections: [], ...fields })

describe('song rows', () => {
  it.each<[Partial<Song>, string, string]>([
    [{ nativeTitle: 'കൃപ', author: 'A', year: 1900 }, 'കൃപ', '0 slides'],
    [
      { author: 'John Newton', year: 1779, sections: [section('verse')] },
      'John Newton · 1779',
      '1 slides',
    ],
    [{ year: 1779 }, '1779', '0 slides'],
    [{ order: [0, 1, 0] }, '', '3 slides'],
    [{ id: 'lang-ml-1', author: 'Malayalam Worship' }, 'Malayalam Worship', 'tap to load'],
    [{}, '', '0 slides'],
  ])('%j shows %j and %j', (fields, detail, count) => {
    expect(songRowDetail(song(fields))).toBe(detail)
    expect(songRowCount(song(fields))).toBe(count)
  })
})

describe('song slides', () => {
  const hymn = song({
    id: 'amazing-grace',
    title: 'Amazing Grace',
    sections: [
      section('verse', 'Verse 1', 'Amazing grace\nhow sweet'),
      section('chorus', 'Chorus', 'c'),
    ],
  })

  it('one slide per section with its label, title and line breaks', () => {
    expect(songSlides(hymn)).toEqual([
      {
        source: 'song',
        verseRef: 'song.amazing-grace.0',
        text: 'Amazing grace\nhow sweet',
        songTitle: 'Amazing Grace',
        sectionLabel: 'Verse 1',
      },
      {
        source: 'song',
        verseRef: 'song.amazing-grace.1',
        text: 'c',
        songTitle: 'Amazing Grace',
        sectionLabel: 'Chorus',
      },
    ])
  })

  it.each([
    ['amazing-grace', true],
    ['amazing', false],
  ])('the presentation holds %j: %j', (id, held) => {
    expect(presentsSong(songSlides(hymn), id)).toBe(held)
  })
})
