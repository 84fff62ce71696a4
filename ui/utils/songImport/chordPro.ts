import { AUTHOR_SEPARATOR } from '../songRecords'
import { SectionCollector, sectionName, type SectionName } from './sectionLabels'
import type { ParsedSong } from './songFileReading'

/**
 * ChordPro: {directives} in braces, [G] chords before their syllables. Sections are
 * {start_of_verse}…{end_of_verse} (and chorus, bridge), a {comment:} label, or blocks between
 * blank lines; {chorus} sings the last chorus again.
 */

const DIRECTIVE = /^\{\s*([a-z_]+)\s*(?::\s*(.*?))?\s*\}$/i

const ALIASES: Record<string, string> = {
  t: 'title',
  st: 'subtitle',
  sov: 'start_of_verse',
  eov: 'end_of_verse',
  soc: 'start_of_chorus',
  eoc: 'end_of_chorus',
  sob: 'start_of_bridge',
  eob: 'end_of_bridge',
  c: 'comment',
  ci: 'comment',
  comment_italic: 'comment',
  comment_box: 'comment',
  cb: 'comment',
}

const AUTHOR_DIRECTIVES = new Set(['artist', 'composer', 'lyricist', 'author', 'subtitle'])

const ENVIRONMENT_NAMES: Record<string, SectionName> = {
  verse: { type: 'verse', label: 'Verse' },
  chorus: { type: 'chorus', label: 'Chorus' },
  bridge: { type: 'bridge', label: 'Bridge' },
}

/** An environment's section: its own label when the directive gives one. */
const environmentName = (kind: SectionName, label: string): SectionName =>
  label === '' ? kind : (sectionName(label) ?? { ...kind, label })

export function parseChordPro(text: string): ParsedSong {
  const song: ParsedSong = { title: '', sections: [] }
  const authors: string[] = []
  const collector = new SectionCollector()
  let inEnvironment = false
  for (const raw of text.split(/\r\n|\r|\n/)) {
    const line = raw.trim()
    if (line.startsWith('#')) continue
    const directive = DIRECTIVE.exec(line)
    if (!directive) {
      if (line === '' && !inEnvironment) collector.endBlock()
      else if (line !== '') collector.line(line)
      continue
    }
    const key = directive[1]!.toLowerCase()
    const value = directive[2]?.trim() ?? ''
    const name = ALIASES[key] ?? key
    const environment = /^(start|end)_of_(\w+)$/.exec(name)
    if (environment) {
      const kind = ENVIRONMENT_NAMES[environment[2]!] ?? ENVIRONMENT_NAMES.verse!
      inEnvironment = environment[1] === 'start'
      collector.start(inEnvironment ? environmentName(kind, value) : null)
    } else if (name === 'comment') {
      collector.start(sectionName(value) ?? { type: 'verse', label: value })
    } else if (name === 'chorus') {
      collector.repeatChorus()
    } else if (name === 'title' && song.title === '') {
      song.title = value
    } else if (AUTHOR_DIRECTIVES.has(name) && value) {
      authors.push(value)
    } else if (name === 'copyright' && value) {
      song.copyright = value
    } else if (name === 'ccli' && value) {
      song.ccli = value
    } else if (name === 'year' && Number.parseInt(value, 10) > 0) {
      song.year = Number.parseInt(value, 10)
    }
  }
  collector.finish()
  song.sections = collector.sections
  const isPlainOrder = collector.order.every((index, i) => index === i)
  if (!isPlainOrder) song.order = collector.order
  if (authors.length > 0) song.author = [...new Set(authors)].join(AUTHOR_SEPARATOR)
  return song
}
