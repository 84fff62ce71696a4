import type { SongDraft } from '../songRecords'

/** Why a file gave no song, as the import report shows it. */
export const REFUSALS = {
  notXml: 'Not valid XML',
  unknownFormat: 'Unknown format',
  emptyLyrics: 'Empty lyrics',
  tooLarge: 'Too large (over 1 MB)',
  unreadable: 'Could not be read',
} as const

export type Refusal = (typeof REFUSALS)[keyof typeof REFUSALS]

/** A file's song, or why there is none. */
export type SongFileReading = { song: SongDraft } | { refusal: Refusal }

/** A format's reading of a file's text; `title` may be empty when the file names none. */
export type ParsedSong = SongDraft

export class SongFileRefused extends Error {
  constructor(readonly refusal: Refusal) {
    super(refusal)
    this.name = 'SongFileRefused'
  }
}
