import { AUTHOR_SEPARATOR, UNDETERMINED_LANGUAGE, type SongSection } from '../songRecords'
import { numberedVerse, sectionName, sectionOf } from './sectionLabels'
import { REFUSALS, SongFileRefused, type ParsedSong } from './songFileReading'

/**
 * OpenLyrics, the open XML song format: titles, authors, copyright, licensing number, verse
 * order and verses named v1, c, b… with lines split by <br/>. Chords come as <chord name="G"/>
 * marks, as <chord root=…>syllable</chord>, or inline in brackets; verses of a second language
 * (`lang`, or `translit` for the same words in another script) become the sections'
 * translations.
 */

const childElements = (parent: Element, name: string): Element[] =>
  [...parent.children].filter((child) => child.localName === name)

const descendants = (root: Element, name: string): Element[] => [
  ...root.getElementsByTagNameNS('*', name),
]

const firstText = (root: Element, name: string): string =>
  descendants(root, name)[0]?.textContent?.trim() ?? ''

function parseXml(text: string): Element {
  const document = new DOMParser().parseFromString(text, 'application/xml')
  if (document.getElementsByTagName('parsererror').length > 0) {
    throw new SongFileRefused(REFUSALS.notXml)
  }
  return document.documentElement
}

const STRUCTURE_SUFFIXES: Record<string, string> = { maj: '', major: '', min: 'm', minor: 'm' }

/** A chord mark's name: `name`, or root, structure and bass as the newer form spells it. */
function chordName(chord: Element): string {
  const name = chord.getAttribute('name')
  if (name) return name.trim()
  const root = chord.getAttribute('root')?.trim() ?? ''
  const structure = chord.getAttribute('structure')?.trim() ?? ''
  const bass = chord.getAttribute('bass')?.trim() ?? ''
  return `${root}${STRUCTURE_SUFFIXES[structure] ?? structure}${bass ? `/${bass}` : ''}`
}

/** The lines' text with [chord] marks and line breaks; comments and unknown marks' tags dropped. */
function linesText(node: Node): string {
  let text = ''
  for (const child of node.childNodes) {
    if (child.nodeType === child.TEXT_NODE || child.nodeType === child.CDATA_SECTION_NODE) {
      text += (child.textContent ?? '').replace(/\s+/g, ' ')
    } else if (child instanceof Element) {
      text += elementText(child)
    }
  }
  return text
}

function elementText(element: Element): string {
  switch (element.localName) {
    case 'br':
      return '\n'
    case 'comment':
      return ''
    case 'chord':
      return `[${chordName(element)}]${linesText(element)}`
    case 'line':
      return `${linesText(element)}\n`
    default:
      return linesText(element)
  }
}

interface Verse {
  name: string
  lang: string
  isTransliteration: boolean
  section: SongSection
}

function readVerse(verse: Element, position: number): Verse | null {
  const name = verse.getAttribute('name')?.trim() || `v${position}`
  const label = sectionName(`[${name}]`) ?? numberedVerse(position)
  const lines = childElements(verse, 'lines').map(linesText)
  const section = sectionOf(label, lines.length > 0 ? lines : [linesText(verse)])
  if (!section) return null
  return {
    name: name.toLowerCase(),
    lang: verse.getAttribute('lang')?.trim() ?? '',
    isTransliteration: verse.hasAttribute('translit'),
    section,
  }
}

/** The first verse's language is the song's; the first other language found is its second. */
function splitLanguages(verses: Verse[]): { primary: Verse[]; second: Verse[]; langs: string[] } {
  const primaryLang = verses[0]?.lang ?? ''
  const isSecond = (verse: Verse) =>
    (verse.lang !== primaryLang || verse.isTransliteration) &&
    verses.some((other) => other !== verse && other.name === verse.name)
  const second = verses.filter(isSecond)
  const secondLang = second[0]?.lang ?? ''
  const primary = verses.filter((verse) => !second.includes(verse))
  return {
    primary,
    second: second.filter((verse) => verse.lang === secondLang),
    langs: [primaryLang, secondLang],
  }
}

/** Indexes of the named sections in the sung order; undefined when it adds nothing. */
function sungOrder(orderText: string, names: readonly string[]): number[] | undefined {
  const order = orderText
    .toLowerCase()
    .split(/\s+/)
    .map((name) => names.indexOf(name))
    .filter((index) => index >= 0)
  const isPlain = order.length === names.length && order.every((index, i) => index === i)
  return order.length === 0 || isPlain ? undefined : order
}

export function parseOpenLyrics(text: string): ParsedSong {
  const song = parseXml(text)
  if (song.localName !== 'song') throw new SongFileRefused(REFUSALS.unknownFormat)
  const verses = descendants(song, 'verse')
    .map((verse, index) => readVerse(verse, index + 1))
    .filter((verse) => verse !== null)
  const { primary, second, langs } = splitLanguages(verses)
  const sections = primary.map((verse) => {
    const translation = second.find((other) => other.name === verse.name)
    return translation ? { ...verse.section, translation: translation.section.text } : verse.section
  })
  const parsed: ParsedSong = { title: firstText(song, 'title'), sections }
  const authors = [...new Set(descendants(song, 'author').map((a) => a.textContent?.trim()))]
  const author = authors.filter((name) => name).join(AUTHOR_SEPARATOR)
  if (author) parsed.author = author
  const year = Number.parseInt(firstText(song, 'released'), 10)
  if (year > 0) parsed.year = year
  const copyright = firstText(song, 'copyright')
  if (copyright) parsed.copyright = copyright
  const ccli = firstText(song, 'ccliNo')
  if (ccli) parsed.ccli = ccli
  const order = sungOrder(
    firstText(song, 'verseOrder'),
    primary.map((verse) => verse.name),
  )
  if (order) parsed.order = order
  if (langs[0]) parsed.language = langs[0]
  if (second.length > 0 && langs[1] && langs[1] !== UNDETERMINED_LANGUAGE) {
    parsed.translationLanguage = langs[1]
  }
  return parsed
}
