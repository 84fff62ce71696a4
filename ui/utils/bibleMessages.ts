import { serviceErrorDescription } from '@/services/serviceErrors'

export const VERSE_NOT_FOUND_MESSAGE =
  'That verse could not be found. Check the book, chapter, and verse for your translation.'
export const NO_CHAPTER_MATCHES_MESSAGE =
  'No matches in this chapter. Try a reference like John 3:16, or different wording.'
export const SEARCH_NEEDS_CONTEXT_MESSAGE =
  'Enter a verse reference (for example John 3:16) or open a chapter to search its text.'
export const SEARCH_FAILED_MESSAGE = 'Search failed. Please try again.'
export const BOOKS_FAILED_MESSAGE = 'Failed to load Bible books.'

/** The service's own description, else the error's message, else the fallback. */
export function bibleErrorText(error: unknown, fallback: string): string {
  const description = serviceErrorDescription(error)
  if (description !== null) return description
  if (error instanceof Error && error.message) return error.message
  return fallback
}

/** A cancelled request: every caller ignores it. */
export const isAbortError = (error: unknown): boolean =>
  typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'AbortError'
