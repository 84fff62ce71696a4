import { describe, expect, it } from 'vitest'
import {
  evictForOneMore,
  indexEntryOf,
  packIndexOf,
  parseSongText,
  songTextProblem,
  type PackLanguage,
} from '@/utils/songPackFiles'

describe('indexEntryOf', () => {
  it.each<[string, PackLanguage, ReturnType<typeof indexEntryOf>]>([
    [
      'txt/12 Morning Hymn പ്രഭാത ഗീതം VV Malayalam 2021 345.txt',
      'Malayalam',
      {
        id: 'lang-malayalam-345',
        title: 'Morning Hymn',
        nativeTitle: 'പ്രഭാത ഗീതം',
        language: 'Malayalam',
        filePath: 'txt/12 Morning Hymn പ്രഭാത ഗീതം VV Malayalam 2021 345.txt',
      },
    ],
    [
      'txt/3 സ്തോത്ര ഗാനം VV Malayalam 2021 7.txt',
      'Malayalam',
      {
        id: 'lang-malayalam-7',
        title: 'സ്തോത്ര ഗാനം',
        nativeTitle: '',
        language: 'Malayalam',
        filePath: 'txt/3 സ്തോത്ര ഗാനം VV Malayalam 2021 7.txt',
      },
    ],
    [
      'txt/6 Praise #1? 100% & More VV Malayalam 2021 10.txt',
      'Malayalam',
      {
        id: 'lang-malayalam-10',
        title: 'Praise #1? 100% & More',
        nativeTitle: '',
        language: 'Malayalam',
        filePath: 'txt/6 Praise #1? 100% & More VV Malayalam 2021 10.txt',
      },
    ],
    [
      'txt/1 Yeshu Mera Pyara यीशु मेरा प्यारा VV Hindi 2021 1.txt',
      'Hindi',
      {
        id: 'lang-hindi-1',
        title: 'Yeshu Mera Pyara',
        nativeTitle: 'यीशु मेरा प्यारा',
        language: 'Hindi',
        filePath: 'txt/1 Yeshu Mera Pyara यीशु मेरा प्यारा VV Hindi 2021 1.txt',
      },
    ],
    ['txt/4 Grace Alone Malayalam 2021 8.txt', 'Malayalam', null],
    ['txt/5 Old Song VV Malayalam 21 9.txt', 'Malayalam', null],
    ['txt/drafts/8 Draft Song VV Malayalam 2021 12.txt', 'Malayalam', null],
    ['txt/README VV Malayalam.md', 'Malayalam', null],
    ['txt/Morning VV Malayalam 2021 3.txt', 'Malayalam', null],
  ])('%s', (path, language, expected) => {
    expect(indexEntryOf(path, language)).toEqual(expected)
  })
})

describe('packIndexOf', () => {
  it('keeps song blobs under txt/ of the language, the first of each id', () => {
    const tree = [
      { path: 'txt', type: 'tree' },
      { path: 'txt/12 Morning Hymn VV Malayalam 2021 345.txt', type: 'blob' },
      { path: 'txt/9 Duplicate Number VV Malayalam 2022 345.txt', type: 'blob' },
      { path: 'docs/2 About VV Malayalam 2021 2.txt', type: 'blob' },
      { path: 'txt/3 Tree VV Malayalam 2021 3.txt', type: 'tree' },
      { path: 'txt/1 Yesu VV Tamil 2021 1.txt', type: 'blob' },
      { path: 42, type: 'blob' },
    ]
    expect(packIndexOf(tree, 'Malayalam').map(({ id, title }) => [id, title])).toEqual([
      ['lang-malayalam-345', 'Morning Hymn'],
    ])
  })
})

describe('parseSongText', () => {
  it.each([
    [
      'a repeated verse 2, whitespace-only blank lines, CRLF, two unnumbered blocks',
      '1 ദൈവം സ്നേഹം\r\nDaivam sneham\r\n \t \r\n2 അവൻ നമ്മെ\r\nAvan namme\r\n   \r\nകർത്താവു നല്ലവൻ\r\nKarthavu\r\n\r\n2 അവൻ വീണ്ടും\r\n\r\nഹല്ലേലൂയ്യാ\r\n\r\n3 എന്നും\r\n',
      [
        { type: 'verse', label: 'Verse 1', text: 'ദൈവം സ്നേഹം' },
        { type: 'verse', label: 'Verse 2', text: 'അവൻ നമ്മെ' },
        { type: 'chorus', label: 'Chorus', text: 'കർത്താവു നല്ലവൻ' },
        { type: 'verse', label: 'Verse 3', text: 'എന്നും' },
      ],
    ],
    [
      'Latin-only text keeps every line',
      '1 Holy is the Lord\n  God of hosts  \n\nSing praise\n',
      [
        { type: 'verse', label: 'Verse 1', text: 'Holy is the Lord\nGod of hosts' },
        { type: 'chorus', label: 'Chorus', text: 'Sing praise' },
      ],
    ],
    [
      'a verse whose lines are all transliteration is skipped, its number left free',
      'ആമേൻ\n\n1 Only latin\n\n1 ഒന്ന്\n',
      [
        { type: 'chorus', label: 'Chorus', text: 'ആമേൻ' },
        { type: 'verse', label: 'Verse 1', text: 'ഒന്ന്' },
      ],
    ],
    [
      'a text without numbers is one chorus',
      '  Untitled words\r\nsecond line  \n\nignored later block',
      [{ type: 'chorus', label: 'Chorus', text: 'Untitled words\nsecond line' }],
    ],
  ])('%s', (_case, text, sections) => {
    expect(parseSongText(text)).toEqual(sections)
  })
})

describe('songTextProblem', () => {
  it.each([
    ['', 'The song file is empty.'],
    [' \r\n\t', 'The song file is empty.'],
    ['<!DOCTYPE html><html></html>', 'The song file is a web page.'],
    ['\n  <html lang="en">', 'The song file is a web page.'],
    ['1 <b>bold</b> words', null],
    ['1 Verse', null],
  ])('%j gives %j', (text, problem) => {
    expect(songTextProblem(text)).toBe(problem)
  })
})

describe('evictForOneMore', () => {
  const cacheOf = (count: number) =>
    Object.fromEntries(Array.from({ length: count }, (_, i) => [`lang-tamil-${i + 1}`, i]))

  it.each([
    [149, []],
    [150, ['lang-tamil-1']],
    [152, ['lang-tamil-1', 'lang-tamil-2', 'lang-tamil-3']],
  ])('a cache of %i keeps room for one more', (count, evicted) => {
    const cache = cacheOf(count)
    expect(evictForOneMore(cache)).toEqual(evicted)
    expect(Object.keys(cache)).toHaveLength(Math.min(count, 149))
  })
})
