import { readFileSync } from 'node:fs'
import { describe, expect, it } from 'vitest'
import { MAX_SONG_FILE_BYTES, readSongFile, type SongFileReading } from '@/utils/songImport'
import { decodeSongBytes } from '@/utils/songImport/decodeText'
import { sectionName } from '@/utils/songImport/sectionLabels'

const FIXTURES = 'tests/fixtures/songs'
const readFixture = (name: string): SongFileReading =>
  readSongFile(name, readFileSync(`${FIXTURES}/${name}`))

const cafe: SongFileReading = {
  song: {
    title: 'Café Song',
    sections: [
      {
        type: 'verse',
        label: 'Verse 1',
        text: '\u201cCafé\u201d at the \u2018corner\u2019\nDéjà vu',
      },
    ],
  },
}

describe('reading song files', () => {
  it.each<[string, SongFileReading]>([
    [
      'openlyrics-full.xml',
      {
        song: {
          title: 'Morning Light',
          author: 'Ada Brook; Ben Carter',
          year: 2019,
          copyright: '2019 Hillside Songs',
          ccli: '7012345',
          order: [0, 1, 2, 1],
          sections: [
            {
              type: 'verse',
              label: 'Verse 1',
              text: 'Morning light is breaking\nOver hills of green',
              chords: '[G]Morning light is [D]breaking\nOver [Em]hills of green',
            },
            {
              type: 'chorus',
              label: 'Chorus',
              text: 'Rise and sing\nRise and sing',
              chords: 'Rise and [C/E]sing\nRise and sing',
            },
            {
              type: 'verse',
              label: 'Verse 2',
              text: 'Evening comes in quiet\nStars above the sea',
            },
          ],
        },
      },
    ],
    [
      'openlyrics-two-languages.xml',
      {
        song: {
          title: 'Nanni Nanni',
          language: 'ml',
          translationLanguage: 'en',
          sections: [
            {
              type: 'verse',
              label: 'Verse 1',
              text: 'നന്ദി നന്ദി\nയേശുവേ',
              translation: 'Thank you, thank you\nJesus',
            },
            { type: 'chorus', label: 'Chorus', text: 'സ്തോത്രം', translation: 'Praise' },
          ],
        },
      },
    ],
    [
      'openlyrics-inline-chords.xml',
      {
        song: {
          title: 'Old Style',
          sections: [
            {
              type: 'verse',
              label: 'Verse 1',
              text: 'Old style line one\nLine two',
              chords: '[A]Old style [E]line one\nLine two',
            },
          ],
        },
      },
    ],
    [
      'river.cho',
      {
        song: {
          title: 'River of Peace',
          author: 'Cara Dunn',
          copyright: '2021 Valley Music',
          ccli: '6001234',
          order: [0, 1, 2, 1, 3],
          sections: [
            {
              type: 'verse',
              label: 'Verse 1',
              text: 'Peace like a river\nFlows through my soul',
              chords: '[D]Peace like a [A]river\nFlows [G]through my soul',
            },
            { type: 'chorus', label: 'Chorus', text: 'Hallelujah', chords: '[G]Hallelu[D]jah' },
            { type: 'verse', label: 'Verse 2', text: 'Joy like a fountain' },
            {
              type: 'bridge',
              label: 'Bridge',
              text: 'Still waters',
              chords: '[Em]Still [C]waters',
            },
          ],
        },
      },
    ],
    [
      'labels.txt',
      {
        song: {
          title: 'Hills and Valleys',
          sections: [
            {
              type: 'verse',
              label: 'Verse 1',
              text: 'Through the hills and valleys\nYou are there',
            },
            { type: 'chorus', label: 'Chorus', text: 'You are there' },
            { type: 'verse', label: 'Verse 2', text: 'Even in the shadow' },
          ],
        },
      },
    ],
    [
      'licensed-export.txt',
      {
        song: {
          title: 'Ever Faithful',
          author: 'Dana Evans; Eli Ford',
          copyright: '© 2020 Open Field Music',
          ccli: '7654321',
          sections: [
            {
              type: 'verse',
              label: 'Verse 1',
              text: 'Ever faithful ever true\nMorning mercies always new',
            },
            { type: 'chorus', label: 'Chorus', text: 'Ever faithful God' },
            { type: 'bridge', label: 'Bridge', text: 'Faithful faithful' },
          ],
        },
      },
    ],
    ['encoding-utf8.txt', cafe],
    ['encoding-utf8-bom.txt', cafe],
    ['encoding-utf16le.txt', cafe],
    ['encoding-utf16be.txt', cafe],
    ['encoding-windows1252.txt', cafe],
    ['broken.xml', { refusal: 'Not valid XML' }],
    ['not-a-song.xml', { refusal: 'Unknown format' }],
    ['binary.dat', { refusal: 'Unknown format' }],
    ['empty-lyrics.xml', { refusal: 'Empty lyrics' }],
    ['empty.cho', { refusal: 'Empty lyrics' }],
  ])('%s', (name, expected) => {
    expect(readFixture(name)).toEqual(expected)
  })

  it('refuses a file over 1 MB unread', () => {
    const bytes = new TextEncoder().encode(`Big\n\nVerse 1\n${'la '.repeat(MAX_SONG_FILE_BYTES)}`)
    expect(readSongFile('big.txt', bytes)).toEqual({ refusal: 'Too large (over 1 MB)' })
  })

  it.each<[string, string, SongFileReading]>([
    [
      'ChordPro in a .txt file, titled by its file name when it names none',
      'folder/Shine.txt',
      {
        song: {
          title: 'Shine',
          sections: [{ type: 'verse', label: 'Verse 1', text: 'Shine', chords: '[C]Shine' }],
        },
      },
    ],
    [
      'lyrics without labels: blocks are verses, a lone first line the title',
      'a.txt',
      {
        song: {
          title: 'Lone Title',
          sections: [
            { type: 'verse', label: 'Verse 1', text: 'One\nTwo' },
            { type: 'verse', label: 'Verse 2', text: 'Three' },
          ],
        },
      },
    ],
    ['a document of another kind', 'notes.docx', { refusal: 'Unknown format' }],
  ])('%s', (_case, name, expected) => {
    const texts: Record<string, string> = {
      'folder/Shine.txt': '{sov}\n[C]Shine\n{eov}\n',
      'a.txt': 'Lone Title\n\nOne\nTwo\n\nThree\n',
      'notes.docx': 'Meeting notes without any song in them',
    }
    expect(readSongFile(name, new TextEncoder().encode(texts[name]))).toEqual(expected)
  })
})

describe('section labels', () => {
  it.each<[string, string | null]>([
    ['Verse 1', 'verse:Verse 1'],
    ['[V2]', 'verse:Verse 2'],
    ['Chorus:', 'chorus:Chorus'],
    ['[c]', 'chorus:Chorus'],
    ['Pre-Chorus', 'verse:Pre-chorus'],
    ['BRIDGE', 'bridge:Bridge'],
    ['Ending', 'outro:Outro'],
    ['O', null],
    ['Over hills of green', null],
  ])('%s', (text, expected) => {
    const name = sectionName(text)
    expect(name && `${name.type}:${name.label}`).toBe(expected)
  })
})

describe('decoding', () => {
  it.each<[string, number[], string]>([
    ['UTF-8 without a mark', [0x63, 0x61, 0x66, 0xc3, 0xa9], 'café'],
    ['UTF-8 with a mark', [0xef, 0xbb, 0xbf, 0x61], 'a'],
    ['UTF-16LE', [0xff, 0xfe, 0x61, 0x00, 0xe9, 0x00], 'aé'],
    ['UTF-16BE', [0xfe, 0xff, 0x00, 0x61, 0x20, 0x1c], 'a\u201c'],
    [
      'Windows-1252 curly quotes, dash and euro',
      [0x93, 0x41, 0x94, 0x96, 0x80],
      '\u201cA\u201d\u2013€',
    ],
  ])('%s', (_case, bytes, expected) => {
    expect(decodeSongBytes(new Uint8Array(bytes))).toBe(expected)
  })
})
