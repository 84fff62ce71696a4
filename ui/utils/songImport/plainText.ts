import { AUTHOR_SEPARATOR, ccliNumber } from '../songRecords'
import { SectionCollector, sectionName } from './sectionLabels'
import type { ParsedSong } from './songFileReading'

/**
 * Lyrics as plain text: an optional title line, sections under labels ("Verse 1", "Chorus",
 * "[V1]") or between blank lines, and the licensing service's footer: "CCLI Song # 1234",
 * the authors split by "|", a © line and licence lines that are not part of the song.
 */

const SONG_NUMBER = /^CCLI\s+Song\s*(?:#|No\.?|Number)\s*:?\s*(\d+)/i
const COPYRIGHT = /^(?:©|\(c\)|copyright\b)/i
const LICENCE_LINE = /^(?:CCLI\s+Licen[cs]e|For use solely|Note: Reproduction)|www\.ccli\.com/i

/** Whether a line marks the start of the licensing service's footer. */
export const isSongNumberLine = (line: string): boolean => SONG_NUMBER.test(line.trim())

function readFooter(lines: readonly string[], song: ParsedSong): void {
  const ccli = ccliNumber(SONG_NUMBER.exec(lines[0]!.trim())?.[1])
  if (ccli) song.ccli = ccli
  for (const line of lines.slice(1).map((text) => text.trim())) {
    if (line === '' || LICENCE_LINE.test(line)) continue
    if (COPYRIGHT.test(line)) song.copyright ??= line
    else if (song.author === undefined) {
      song.author = line
        .split('|')
        .map((name) => name.trim())
        .filter((name) => name !== '')
        .join(AUTHOR_SEPARATOR)
    }
  }
}

/** A first line standing alone, before a blank line or a label, names the song. */
function isTitleLine(body: readonly string[], index: number): boolean {
  const next = body[index + 1] ?? ''
  return sectionName(body[index]!) === null && (next.trim() === '' || sectionName(next) !== null)
}

export function parsePlainText(text: string): ParsedSong {
  const lines = text.split(/\r\n|\r|\n/)
  const footerStart = lines.findIndex(isSongNumberLine)
  const body = footerStart >= 0 ? lines.slice(0, footerStart) : lines
  const song: ParsedSong = { title: '', sections: [] }
  if (footerStart >= 0) readFooter(lines.slice(footerStart), song)
  const firstLine = body.findIndex((line) => line.trim() !== '')
  if (firstLine >= 0 && isTitleLine(body, firstLine)) {
    song.title = body[firstLine]!.trim()
    body.splice(0, firstLine + 1)
  }
  const collector = new SectionCollector()
  for (const line of body) {
    const label = sectionName(line)
    if (label) collector.start(label)
    else if (line.trim() === '') collector.endBlock()
    else collector.line(line)
  }
  collector.finish()
  song.sections = collector.sections
  return song
}
