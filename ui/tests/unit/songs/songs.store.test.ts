import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { CUSTOM_SONGS_KEY, SONG_EDITS_KEY, useSongsStore } from '@/stores/songs.store'
import { ENABLED_PACKS_KEY, packMetaKey } from '@/stores/languageSongs.store'
import { BUILTIN_HYMNS } from '@/utils/builtinHymns'

const verse = { type: 'verse', label: 'Verse 1', text: 'Line' }

async function freshStore() {
  setActivePinia(createPinia())
  const store = useSongsStore()
  await store.ready
  return store
}

function stored(key: string): unknown {
  return JSON.parse(localStorage.getItem(key) ?? 'null')
}

beforeEach(() => localStorage.clear())

describe('the built-in hymns', () => {
  it('are the five hymns in order with their section order', () => {
    expect(
      BUILTIN_HYMNS.map(({ id, title, year, sections }) => [
        id,
        title,
        year,
        sections.map((section) => section.label).join(', '),
      ]),
    ).toEqual([
      ['amazing-grace', 'Amazing Grace', 1779, 'Verse 1, Verse 2, Verse 3, Verse 4, Verse 5'],
      ['holy-holy-holy', 'Holy, Holy, Holy', 1826, 'Verse 1, Verse 2, Verse 3, Verse 4'],
      ['it-is-well', 'It Is Well with My Soul', 1873, 'Verse 1, Chorus, Verse 2, Verse 3, Verse 4'],
      ['blessed-assurance', 'Blessed Assurance', 1873, 'Verse 1, Chorus, Verse 2, Verse 3'],
      ['to-god-be-the-glory', 'To God Be the Glory', 1875, 'Verse 1, Chorus, Verse 2, Verse 3'],
    ])
    expect(BUILTIN_HYMNS.every((hymn) => hymn.author && hymn.sections.every((s) => s.text))).toBe(
      true,
    )
  })
})

describe('loading stored songs', () => {
  it.each<[string, unknown, string[]]>([
    ['not an array', { id: 'custom-1' }, []],
    ['unreadable text', '{oops', []],
    [
      'ids without the custom prefix and duplicates',
      [
        { id: 'custom-a', title: 'A', sections: [verse] },
        { id: 'amazing-grace', title: 'B', sections: [verse] },
        { id: 'custom-a', title: 'Second A', sections: [verse] },
        { id: 7, title: 'C', sections: [verse] },
      ],
      ['custom-a:A'],
    ],
    [
      'blank titles and songs left without sections',
      [
        { id: 'custom-b', title: '  ', sections: [verse] },
        { id: 'custom-c', title: 'C', sections: [{ type: 'verse', label: 'x', text: '  ' }] },
        { id: 'custom-d', title: 'D', sections: 'none' },
        { id: 'custom-e', title: ' E ', sections: [verse] },
      ],
      ['custom-e:E'],
    ],
  ])('custom songs: %s', async (_case, value, kept) => {
    localStorage.setItem(
      CUSTOM_SONGS_KEY,
      typeof value === 'string' ? value : JSON.stringify(value),
    )
    const store = await freshStore()
    expect(store.customSongs.map((song) => `${song.id}:${song.title}`)).toEqual(kept)
    expect(store.customSongs.every((song) => song.isCustom === true)).toBe(true)
  })

  it('checks each field of a stored song and section', async () => {
    localStorage.setItem(
      CUSTOM_SONGS_KEY,
      JSON.stringify([
        {
          id: 'custom-f',
          title: 'F',
          author: '  ',
          year: 2.5,
          sections: [
            { type: 'tag', label: '', text: ' Words ' },
            { type: 'chorus', label: ' Refrain ', text: 'More', extra: true },
            { type: 'bridge' },
          ],
        },
        { id: 'custom-g', title: 'G', author: ' Ann ', year: 1999, sections: [verse] },
      ]),
    )
    const [first, second] = (await freshStore()).customSongs
    expect(first).toEqual({
      id: 'custom-f',
      title: 'F',
      isCustom: true,
      sections: [
        { type: 'verse', label: 'Verse', text: 'Words' },
        { type: 'chorus', label: 'Refrain', text: 'More' },
      ],
    })
    expect([second?.author, second?.year]).toEqual(['Ann', 1999])
  })

  it('keeps edits of built-in hymns only', async () => {
    localStorage.setItem(
      SONG_EDITS_KEY,
      JSON.stringify({
        'amazing-grace': { title: 'Grace', sections: [verse] },
        'custom-x': { title: 'X', sections: [verse] },
        'it-is-well': { title: '', sections: [verse] },
      }),
    )
    const store = await freshStore()
    expect(Object.keys(store.songEdits)).toEqual(['amazing-grace'])
    expect(store.allSongs[0]).toMatchObject({ id: 'amazing-grace', title: 'Grace' })
    expect(store.allSongs[2]).toMatchObject({ id: 'it-is-well', title: 'It Is Well with My Soul' })
  })

  it.each(['[1]', '"text"', 'null'])('an edits value of %s gives none', async (text) => {
    localStorage.setItem(SONG_EDITS_KEY, text)
    expect((await freshStore()).songEdits).toEqual({})
  })
})

describe('changing songs', () => {
  const draft = {
    title: '  Sunday Song ',
    author: ' ',
    year: 2024,
    sections: [{ type: 'verse' as const, label: ' Verse 1 ', text: ' Line one \n' }],
  }

  it('adds a tidied custom song, stores both keys, and finds it after a restart', async () => {
    vi.spyOn(crypto, 'randomUUID').mockReturnValue('1-2-3-4-5')
    const result = await (await freshStore()).addSong(draft)
    const expected = {
      id: 'custom-1-2-3-4-5',
      title: 'Sunday Song',
      year: 2024,
      isCustom: true,
      sections: [{ type: 'verse', label: 'Verse 1', text: 'Line one' }],
    }
    expect(result).toEqual({ outcome: 'added', song: expected, stored: true })
    expect(stored(SONG_EDITS_KEY)).toEqual({})
    const restarted = await freshStore()
    expect(restarted.customSongs).toEqual([expected])
    expect(restarted.allSongs.map((song) => song.id).slice(5)).toEqual(['custom-1-2-3-4-5'])
  })

  it('updates a custom song in place and removes it', async () => {
    const store = await freshStore()
    const first = (await store.addSong(draft)).song!
    await store.addSong({ ...draft, title: 'Second' })
    expect((await store.updateSong(first.id, { ...draft, title: 'Renamed' })).outcome).toBe(
      'updated',
    )
    expect(store.customSongs.map((song) => song.title)).toEqual(['Renamed', 'Second'])
    await store.removeSong(first.id)
    expect((await freshStore()).customSongs.map((song) => song.title)).toEqual(['Second'])
  })

  it('stores a hymn edit under its id; a blank author leaves the library entry without one', async () => {
    const store = await freshStore()
    const result = await store.updateSong('amazing-grace', { ...draft, author: '  ' })
    expect(result.outcome).toBe('updated')
    expect(store.allSongs[0]).toEqual({
      id: 'amazing-grace',
      title: 'Sunday Song',
      year: 2024,
      sections: [{ type: 'verse', label: 'Verse 1', text: 'Line one' }],
    })
    await store.removeSong('amazing-grace')
    expect((await freshStore()).allSongs[0]?.title).toBe('Sunday Song')
  })

  it('saves an edit of a language-pack song as a new custom song', async () => {
    localStorage.setItem(ENABLED_PACKS_KEY, '["Tamil"]')
    localStorage.setItem(
      packMetaKey('Tamil'),
      JSON.stringify([{ id: 'lang-tamil-4', title: 'Song', nativeTitle: '', filePath: 'txt/x' }]),
    )
    const store = await freshStore()
    const result = await store.updateSong('lang-tamil-4', draft)
    expect(result.outcome).toBe('added')
    expect(result.song?.id).toMatch(/^custom-/)
    expect(store.customSongs).toHaveLength(1)
  })

  describe('editing a language-pack song', () => {
    async function storeWithPackSong() {
      localStorage.setItem(ENABLED_PACKS_KEY, '["Tamil"]')
      localStorage.setItem(
        packMetaKey('Tamil'),
        JSON.stringify([
          { id: 'lang-tamil-4', title: 'Song', nativeTitle: 'பாடல்', filePath: 'txt/x' },
        ]),
      )
      return freshStore()
    }

    it.each<[string, string[]]>([
      ['once', ['First edit']],
      ['twice', ['First edit', 'Second edit']],
      ['three times', ['First edit', 'Second edit', 'Third edit']],
    ])('%s keeps one copy with the native title, in place of the pack song', async (_, titles) => {
      const store = await storeWithPackSong()
      for (const title of titles) await store.updateSong('lang-tamil-4', { ...draft, title })
      const expected = {
        title: titles.at(-1),
        nativeTitle: 'பாடல்',
        basedOn: 'lang-tamil-4',
        isCustom: true,
      }
      expect(store.customSongs).toMatchObject([expected])
      const listed = (songs: { id: string }[]) => songs.map((song) => song.id).slice(5)
      expect(listed(store.allSongs)).toEqual([store.customSongs[0]!.id])
      expect((await freshStore()).customSongs).toMatchObject([expected])
    })

    it('edited again through its copy, the copy keeps the native title', async () => {
      const store = await storeWithPackSong()
      const copy = (await store.updateSong('lang-tamil-4', draft)).song!
      const result = await store.updateSong(copy.id, { ...draft, title: 'Again' })
      expect(result).toMatchObject({
        outcome: 'updated',
        song: { id: copy.id, title: 'Again', nativeTitle: 'பாடல்', basedOn: 'lang-tamil-4' },
      })
      expect(store.customSongs).toHaveLength(1)
    })

    it('brings the pack song back when its copy is removed', async () => {
      const store = await storeWithPackSong()
      await store.removeSong((await store.updateSong('lang-tamil-4', draft)).song!.id)
      expect(store.allSongs.map((song) => song.id).slice(5)).toEqual(['lang-tamil-4'])
    })
  })

  it('changes nothing for an unknown id', async () => {
    const store = await freshStore()
    expect(await store.updateSong('custom-missing', draft)).toEqual({
      outcome: 'unchanged',
      song: null,
      stored: true,
    })
    expect(store.customSongs).toEqual([])
  })
})
