import { readFileSync } from 'node:fs'
import { describe, expect, it } from 'vitest'
import { openLyricsFiles, openLyricsText, songFileName } from '@/utils/songExport'
import { readSongFile } from '@/utils/songImport'
import type { SongDraft } from '@/utils/songRecords'

const fixtureSong = (name: string): SongDraft => {
  const reading = readSongFile(name, readFileSync(`tests/fixtures/songs/${name}`))
  if (!('song' in reading)) throw new Error(`${name}: ${reading.refusal}`)
  return reading.song
}

const roundTrip = (song: SongDraft) =>
  readSongFile('exported.xml', new TextEncoder().encode(openLyricsText(song)))

describe('OpenLyrics export', () => {
  it.each([
    'openlyrics-full.xml',
    'openlyrics-two-languages.xml',
    'river.cho',
    'licensed-export.txt',
    'labels.txt',
    'encoding-windows1252.txt',
  ])('%s reads back as the same song', (name) => {
    const song = fixtureSong(name)
    expect(roundTrip(song)).toEqual({ song })
  })

  it.each<[string, SongDraft]>([
    [
      'markup characters, a pre-chorus, a tag and two choruses of one label',
      {
        title: 'Rock & <Roll> "Hymn"',
        author: "O'Neil & Sons",
        sections: [
          { type: 'verse', label: 'Pre-chorus', text: 'a < b & c' },
          { type: 'chorus', label: 'Chorus', text: 'One', chords: 'O[G]ne' },
          { type: 'chorus', label: 'Chorus 2', text: 'Two' },
          { type: 'outro', label: 'Tag', text: 'Last', chords: 'Last[D]' },
        ],
      },
    ],
    [
      'a second language of unknown code',
      {
        title: 'Pair',
        sections: [{ type: 'verse', label: 'Verse 1', text: 'Eins', translation: 'One' }],
      },
    ],
  ])('%s reads back as the same song', (_case, song) => {
    expect(roundTrip(song)).toEqual({ song })
  })

  it('writes chords as marks before their syllables', () => {
    const text = openLyricsText(fixtureSong('river.cho'))
    expect(text).toContain('<chord name="D"/>Peace like a <chord name="A"/>river<br/>')
    expect(text).toContain('<verseOrder>v1 c v2 c b</verseOrder>')
  })

  it.each<[string, string]>([
    ['Amazing Grace', 'Amazing Grace.xml'],
    ['AC/DC: "Live"?', 'AC DC Live.xml'],
    ['../secret', 'secret.xml'],
    ['...', 'Song.xml'],
  ])('names the file of "%s" %s', (title, name) => {
    expect(songFileName(title)).toBe(name)
  })

  it('numbers files whose titles meet', () => {
    const song = fixtureSong('labels.txt')
    const names = openLyricsFiles([song, song, { ...song, title: 'hills and valleys' }])
    expect(names.map((file) => file.name)).toEqual([
      'Hills and Valleys.xml',
      'Hills and Valleys (2).xml',
      'hills and valleys (3).xml',
    ])
  })
})
