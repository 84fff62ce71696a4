/** The rules of the note dialogs: reference form, tag entry, and the service's own limits. */
import type { Note } from '@/services/notes.service'

export const VERSE_REF_PATTERN = /^[1-3]?[A-Za-z]{2,4}\.\d+(\.\d+)?$/
export const VERSE_REF_MESSAGE = 'Use format BOOK.CHAPTER or BOOK.CHAPTER.VERSE (e.g. JHN.3.16)'

// The account service refuses anything beyond these, with these texts.
export const MAX_NOTE_LENGTH = 10000
export const MAX_TAGS = 20
export const MAX_TAG_LENGTH = 50

export const isVerseRef = (text: string): boolean => VERSE_REF_PATTERN.test(text.trim())

/** Comma-separated tags, trimmed, empty pieces dropped. */
export function parseTags(text: string): string[] {
  return text
    .split(',')
    .map((tag) => tag.trim())
    .filter((tag) => tag !== '')
}

export const tagsText = (tags: readonly string[]): string => tags.join(', ')

/** Why the tags would be refused by the service, or null. */
export function tagsProblem(tags: readonly string[]): string | null {
  if (tags.length > MAX_TAGS) return `At most ${MAX_TAGS} tags are allowed.`
  if (tags.some((tag) => tag.length > MAX_TAG_LENGTH)) {
    return `A tag can have at most ${MAX_TAG_LENGTH} characters.`
  }
  return null
}

/** Notes whose reference, content or a tag holds the search text, ignoring case. */
export function filterNotes(notes: readonly Note[], search: string): Note[] {
  const needle = search.trim().toLowerCase()
  if (needle === '') return [...notes]
  return notes.filter((note) =>
    [note.verseRef, note.content, ...note.tags].some((text) => text.toLowerCase().includes(needle)),
  )
}
