import { validateSong } from '../songRecords'
import { parseChordPro } from './chordPro'
import { decodeSongBytes } from './decodeText'
import { parseOpenLyrics } from './openLyrics'
import { isSongNumberLine, parsePlainText } from './plainText'
import { sectionName } from './sectionLabels'
import { REFUSALS, SongFileRefused, type ParsedSong, type SongFileReading } from './songFileReading'

export { REFUSALS, type Refusal, type SongFileReading } from './songFileReading'

/** Song files larger than this are refused unread. */
export const MAX_SONG_FILE_BYTES = 1024 * 1024

export type SongFormat = 'openlyrics' | 'chordpro' | 'text'

const CHORDPRO_EXTENSIONS = /\.(?:cho|chopro|chordpro|crd|pro)$/i
const TEXT_EXTENSIONS = /\.(?:txt|text)$/i
const CHORDPRO_DIRECTIVE =
  /^\s*\{\s*(?:t|title|st|subtitle|sov|soc|start_of_\w+|c|comment|ccli)\s*[:}]/im
// Text files hold no control characters other than tabs, line and page breaks.
const BINARY = /[\u0000-\u0008\u000e-\u001f]/

/** Which format a file's text is in, or null when it is none this reader knows. */
export function detectSongFormat(fileName: string, text: string): SongFormat | null {
  if (BINARY.test(text)) return null
  if (text.trimStart().startsWith('<')) return 'openlyrics'
  if (CHORDPRO_EXTENSIONS.test(fileName) || CHORDPRO_DIRECTIVE.test(text)) return 'chordpro'
  const lines = text.split(/\r\n|\r|\n/)
  const hasLabels = lines.some((line) => sectionName(line) !== null || isSongNumberLine(line))
  const hasExtension = /\.[^./\\]+$/.test(fileName)
  return TEXT_EXTENSIONS.test(fileName) || !hasExtension || hasLabels ? 'text' : null
}

const PARSERS: Record<SongFormat, (text: string) => ParsedSong> = {
  openlyrics: parseOpenLyrics,
  chordpro: parseChordPro,
  text: parsePlainText,
}

/** The file name without folders and extension: the title of a song whose file names none. */
export function titleFromFileName(path: string): string {
  const name = path.split(/[/\\]/).pop() ?? path
  return name.replace(/\.[^.]*$/, '').trim() || name
}

function readText(path: string, text: string): SongFileReading {
  const format = detectSongFormat(path, text)
  if (format === null) return { refusal: REFUSALS.unknownFormat }
  const parsed = PARSERS[format](text)
  if (parsed.sections.length === 0) return { refusal: REFUSALS.emptyLyrics }
  const song = validateSong({ ...parsed, title: parsed.title || titleFromFileName(path) })
  return song ? { song } : { refusal: REFUSALS.emptyLyrics }
}

/** A song file's song, or why it gives none. */
export function readSongFile(path: string, bytes: Uint8Array): SongFileReading {
  if (bytes.byteLength > MAX_SONG_FILE_BYTES) return { refusal: REFUSALS.tooLarge }
  try {
    return readText(path, decodeSongBytes(bytes))
  } catch (error) {
    if (error instanceof SongFileRefused) return { refusal: error.refusal }
    throw error
  }
}
