import type { Song, SongDraft } from './songRecords'

/**
 * How songs are matched: the same song imported twice, and the library's search. Both compare
 * text with case, punctuation and spacing set aside, in any script.
 */

const PUNCTUATION = /[\p{P}\p{S}]+/gu

export function normalisedText(text: string): string {
  return text
    .normalize('NFC')
    .toLocaleLowerCase()
    .replace(PUNCTUATION, '')
    .replace(/\s+/g, ' ')
    .trim()
}

/** Songs with equal keys are the same song: same title and same lyrics, section by section. */
export function duplicateKey(song: SongDraft): string {
  const lyrics = song.sections.map((section) => normalisedText(section.text)).join('\n')
  return `${normalisedText(song.title)}\n${lyrics}`
}

/** A song with the text a search looks in, worked out once per song. */
export interface SearchEntry<S extends Song = Song> {
  song: S
  text: string
}

/** Title, native title, author, licensing number and each section's first line. */
function searchTextOf(song: Song): string {
  const firstLines = song.sections.map((section) => section.text.split('\n', 1)[0])
  return normalisedText(
    [song.title, song.nativeTitle, song.author, song.ccli, ...firstLines].join('\n'),
  )
}

export function searchIndex<S extends Song>(songs: readonly S[]): SearchEntry<S>[] {
  return songs.map((song) => ({ song, text: searchTextOf(song) }))
}

/** The songs whose text holds every word of the query, in library order. */
export function searchSongs<S extends Song>(index: readonly SearchEntry<S>[], query: string): S[] {
  const words = normalisedText(query)
    .split(' ')
    .filter((word) => word !== '')
  if (words.length === 0) return index.map((entry) => entry.song)
  return index
    .filter((entry) => words.every((word) => entry.text.includes(word)))
    .map((entry) => entry.song)
}
