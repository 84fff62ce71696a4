import { defineStore } from 'pinia'
import { ref } from 'vue'
import { readStorageJson, writeStorageJson } from '@/storage'
import type { BibleVerse } from '@/services/bible.service'

export const ANONYMOUS_SCOPE = 'anonymous'
const KEY_PREFIX = 'kovalin:verse-annotations'

export interface VerseAnnotations {
  highlights: Record<string, string>
  savedVerses: BibleVerse[]
  notes: Record<string, string>
}

export const annotationsKey = (scope: string): string => `${KEY_PREFIX}:${scope}`

/** Book NAME, chapter and verse, e.g. Genesis.1.1 — never the book code. */
export const verseKey = (book: string, chapter: number, verse: number): string =>
  `${book}.${chapter}.${verse}`

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value)

function textEntries(value: unknown): Record<string, string> {
  if (!isRecord(value)) return {}
  return Object.fromEntries(
    Object.entries(value).filter(
      (entry): entry is [string, string] => typeof entry[1] === 'string',
    ),
  )
}

function isSavedVerse(value: unknown): value is BibleVerse {
  return (
    isRecord(value) &&
    typeof value.book === 'string' &&
    typeof value.chapter === 'number' &&
    typeof value.verse === 'number' &&
    typeof value.text === 'string'
  )
}

/** A stored record field by field; missing or malformed fields count as empty. */
export function parseVerseAnnotations(stored: unknown): VerseAnnotations {
  if (!isRecord(stored)) return { highlights: {}, savedVerses: [], notes: {} }
  return {
    highlights: textEntries(stored.highlights),
    savedVerses: Array.isArray(stored.savedVerses) ? stored.savedVerses.filter(isSavedVerse) : [],
    notes: textEntries(stored.notes),
  }
}

const sameVerse = (a: BibleVerse, book: string, chapter: number, verse: number): boolean =>
  a.book === book && a.chapter === chapter && a.verse === verse

export const useVerseAnnotationsStore = defineStore('verseAnnotations', () => {
  const scope = ref(ANONYMOUS_SCOPE)
  const highlights = ref<Record<string, string>>({})
  const savedVerses = ref<BibleVerse[]>([])
  const notes = ref<Record<string, string>>({})

  function apply(record: VerseAnnotations): void {
    highlights.value = record.highlights
    savedVerses.value = record.savedVerses
    notes.value = record.notes
  }

  function persist(): void {
    const record: VerseAnnotations = {
      highlights: highlights.value,
      savedVerses: savedVerses.value,
      notes: notes.value,
    }
    writeStorageJson(annotationsKey(scope.value), record)
  }

  /** Selects a user's marks (null: the signed-out marks) and shows them. */
  function useScope(userId: string | null): void {
    scope.value = userId ?? ANONYMOUS_SCOPE
    apply(parseVerseAnnotations(readStorageJson<unknown>(annotationsKey(scope.value), null)))
  }

  /** Forgets the marks in memory only; what is stored stays for the next sign-in. */
  function reset(): void {
    apply({ highlights: {}, savedVerses: [], notes: {} })
  }

  function setHighlight(key: string, colour: string): void {
    const next = { ...highlights.value }
    if (colour) next[key] = colour
    else delete next[key]
    highlights.value = next
    persist()
  }

  function saveVerse(verse: BibleVerse): void {
    if (
      savedVerses.value.some((saved) => sameVerse(saved, verse.book, verse.chapter, verse.verse))
    ) {
      return
    }
    savedVerses.value = [...savedVerses.value, { ...verse }]
    persist()
  }

  function removeSavedVerse(book: string, chapter: number, verse: number): void {
    savedVerses.value = savedVerses.value.filter((saved) => !sameVerse(saved, book, chapter, verse))
    persist()
  }

  function setNote(key: string, text: string): void {
    const next = { ...notes.value }
    if (text.trim()) next[key] = text
    else delete next[key]
    notes.value = next
    persist()
  }

  useScope(null)

  return {
    scope,
    highlights,
    savedVerses,
    notes,
    verseKey,
    useScope,
    reset,
    setHighlight,
    saveVerse,
    removeSavedVerse,
    setNote,
  }
})
