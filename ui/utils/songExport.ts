import { chordedParts } from './songChords'
import {
  AUTHOR_SEPARATOR,
  UNDETERMINED_LANGUAGE,
  type SongDraft,
  type SongSection,
} from './songRecords'
import { sectionName } from './songImport/sectionLabels'

/**
 * Songs written as OpenLyrics files, the open format other song programs read, so a church's
 * library can always leave with it: credits, sung order, chords as <chord name="G"/> marks
 * before their syllables, and a second language as verses of their own `lang`.
 */

const NAMESPACE = 'http://openlyrics.info/namespace/2009/song'

const NAME_LETTERS: Record<string, string> = {
  Verse: 'v',
  Chorus: 'c',
  'Pre-chorus': 'p',
  Bridge: 'b',
  Intro: 'i',
  Outro: 'e',
  Tag: 't',
}
const TYPE_LETTERS: Record<SongSection['type'], string> = {
  verse: 'v',
  chorus: 'c',
  bridge: 'b',
  intro: 'i',
  outro: 'e',
}

/** Verse names that read back as the sections' labels ("Verse 2" → v2), each used once. */
function verseNames(sections: readonly SongSection[]): string[] {
  const used = new Set<string>()
  return sections.map((section) => {
    const named = sectionName(section.label)
    const [word, number = ''] = named ? named.label.split(' ') : [undefined]
    const letter = (word && NAME_LETTERS[word]) ?? TYPE_LETTERS[section.type]
    let name = `${letter}${number}`
    for (let next = 2; used.has(name); next += 1) name = `${letter}${next}`
    used.add(name)
    return name
  })
}

class SongDocument {
  readonly document = document.implementation.createDocument(NAMESPACE, 'song', null)

  element(name: string, attributes: Record<string, string> = {}, text?: string): Element {
    const element = this.document.createElementNS(NAMESPACE, name)
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value)
    if (text !== undefined) element.textContent = text
    return element
  }

  /** <lines> with <br/> between lines and a chord mark before each chorded syllable. */
  lines(chordText: string): Element {
    const lines = this.element('lines')
    chordText.split('\n').forEach((line, index) => {
      if (index > 0) lines.append(this.element('br'))
      for (const { chord, lyrics } of chordedParts(line)) {
        if (chord !== '') lines.append(this.element('chord', { name: chord }))
        if (lyrics !== '') lines.append(lyrics)
      }
    })
    return lines
  }
}

function properties(doc: SongDocument, song: SongDraft, names: readonly string[]): Element {
  const properties = doc.element('properties')
  const titles = doc.element('titles')
  titles.append(doc.element('title', {}, song.title))
  properties.append(titles)
  if (song.author) {
    const authors = doc.element('authors')
    for (const author of song.author.split(AUTHOR_SEPARATOR)) {
      authors.append(doc.element('author', {}, author))
    }
    properties.append(authors)
  }
  if (song.copyright) properties.append(doc.element('copyright', {}, song.copyright))
  if (song.ccli) properties.append(doc.element('ccliNo', {}, song.ccli))
  if (song.year) properties.append(doc.element('released', {}, String(song.year)))
  if (song.order) {
    const order = song.order.map((index) => names[index]).join(' ')
    properties.append(doc.element('verseOrder', {}, order))
  }
  return properties
}

function lyrics(doc: SongDocument, song: SongDraft, names: readonly string[]): Element {
  const lyrics = doc.element('lyrics')
  const language: Record<string, string> = song.language ? { lang: song.language } : {}
  const secondLanguage = { lang: song.translationLanguage ?? UNDETERMINED_LANGUAGE }
  song.sections.forEach((section, index) => {
    const name = names[index]!
    const verse = doc.element('verse', { name, ...language })
    verse.append(doc.lines(section.chords ?? section.text))
    lyrics.append(verse)
    if (section.translation) {
      const translation = doc.element('verse', { name, ...secondLanguage })
      translation.append(doc.lines(section.translation))
      lyrics.append(translation)
    }
  })
  return lyrics
}

export function openLyricsText(song: SongDraft): string {
  const doc = new SongDocument()
  const root = doc.document.documentElement
  root.setAttribute('version', '0.9')
  root.setAttribute('createdIn', 'Kovalin')
  const names = verseNames(song.sections)
  root.append(properties(doc, song, names), lyrics(doc, song, names))
  const xml = new XMLSerializer().serializeToString(doc.document)
  return `<?xml version="1.0" encoding="UTF-8"?>\n${xml}\n`
}

/** A file name from the title that every system accepts, without folders or a leading dot. */
export function songFileName(title: string): string {
  const base = title
    .replace(/[\\/:*?"<>|\u0000-\u001f]+/g, ' ')
    .replace(/\s+/g, ' ')
    .replace(/^[.\s]+|[.\s]+$/g, '')
    .slice(0, 100)
  return `${base || 'Song'}.xml`
}

export interface SongFile {
  name: string
  text: string
}

/** One OpenLyrics file per song; a title used twice gets "(2)", "(3)"… */
export function openLyricsFiles(songs: readonly SongDraft[]): SongFile[] {
  const used = new Set<string>()
  return songs.map((song) => {
    const wanted = songFileName(song.title)
    let name = wanted
    for (let next = 2; used.has(name.toLowerCase()); next += 1) {
      name = wanted.replace(/\.xml$/, ` (${next}).xml`)
    }
    used.add(name.toLowerCase())
    return { name, text: openLyricsText(song) }
  })
}
