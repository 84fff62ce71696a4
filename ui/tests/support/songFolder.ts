import { cp, mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import path from 'node:path'

/** Song folders for the import tests and the benchmark, written for them in a fresh folder. */

export const SONG_FIXTURES = path.resolve(import.meta.dirname, '../fixtures/songs')

const escapeXml = (text: string) =>
  text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')

/** An OpenLyrics song of two verses and a chorus with chords, its words made from its number. */
export function generatedOpenLyrics(number: number): string {
  const title = `Generated song ${number}`
  const verse = (name: string, words: string) =>
    `<verse name="${name}"><lines><chord name="G"/>${escapeXml(words)} one<br/>${escapeXml(words)} two</lines></verse>`
  return `<?xml version="1.0" encoding="UTF-8"?>
<song xmlns="http://openlyrics.info/namespace/2009/song" version="0.9">
  <properties><titles><title>${title}</title></titles><ccliNo>${1_000_000 + number}</ccliNo></properties>
  <lyrics>${verse('v1', `First verse of ${number}`)}${verse('c', `Chorus of ${number}`)}${verse('v2', `Second verse of ${number}`)}</lyrics>
</song>
`
}

/** The same song as ChordPro. */
export function generatedChordPro(number: number): string {
  return `{title: Generated chord song ${number}}
{ccli: ${2_000_000 + number}}

{sov}
[G]First verse of ${number} one
First verse of ${number} two
{eov}

{soc}
[C]Chorus of ${number} one
{eoc}
`
}

export interface SongFolder {
  dir: string
  remove(): Promise<void>
}

/**
 * A folder as a church brings it: the fixtures (every format, refusal and encoding), `count`
 * generated OpenLyrics songs in a subfolder, a hidden file the import leaves out, and a file
 * over 1 MB.
 */
export async function writeSongFolder(count: number): Promise<SongFolder> {
  const dir = await mkdtemp(path.join(tmpdir(), 'kovalin-songs-'))
  await cp(SONG_FIXTURES, path.join(dir, 'fixtures'), { recursive: true })
  await mkdir(path.join(dir, 'generated'))
  for (let number = 1; number <= count; number += 1) {
    const name = `song ${String(number).padStart(4, '0')}.xml`
    await writeFile(path.join(dir, 'generated', name), generatedOpenLyrics(number))
  }
  await writeFile(path.join(dir, '.hidden.txt'), 'Hidden\n\nVerse 1\nNever imported\n')
  await writeFile(path.join(dir, 'huge.txt'), `Huge\n\nVerse 1\n${'la '.repeat(400_000)}\n`)
  return { dir, remove: () => rm(dir, { recursive: true, force: true }) }
}
