import { defineStore } from 'pinia'
import { ref } from 'vue'
import { isOffline } from '@/env'
import { notesService, type NewNote, type Note, type NoteChanges } from '@/services/notes.service'
import { actionFailure } from '@/utils/actionFailure'
import { useSignOutResets } from './signOutResets.store'

export type { Note } from '@/services/notes.service'

export const NOTES_CACHE_MS = 300000

export const NOTE_FAILURE = {
  load: 'Failed to load notes.',
  create: 'Failed to create note.',
  update: 'Failed to update note.',
  remove: 'Failed to delete note.',
} as const

export const useNotesStore = defineStore('notes', () => {
  const notes = ref<Note[]>([])
  const isLoading = ref(false)
  const isSaving = ref(false)
  /** Why the last list load failed; a failed write rejects with its own text instead. */
  const error = ref<string | null>(null)
  // Set only by a load or write that succeeded, so a failed first load never hides notes.
  let loadedAt = 0
  // Answers to calls begun before a sign-out belong to the previous user and are dropped.
  const session = useSignOutResets().join(forget)

  const isFresh = () => notes.value.length > 0 && Date.now() - loadedAt < NOTES_CACHE_MS

  async function fetchMyNotes(force = false): Promise<void> {
    if (isOffline()) {
      error.value = null
      return
    }
    if (!force && isFresh()) return
    const isCurrent = session.guard()
    isLoading.value = true
    error.value = null
    try {
      const loaded = await notesService.getMyNotes()
      if (!isCurrent()) return
      notes.value = loaded
      loadedAt = Date.now()
    } catch {
      if (!isCurrent()) return
      error.value = NOTE_FAILURE.load
      // A list whose refresh failed is loaded again the next time it is shown.
      loadedAt = 0
    } finally {
      if (isCurrent()) isLoading.value = false
    }
  }

  /**
   * Runs a write: its answer is applied only for the user who began it, and a failure rejects
   * with the text to show beside the action, leaving the list as it was.
   */
  async function write<T>(
    failure: string,
    run: () => Promise<T>,
    apply: (result: T) => void,
  ): Promise<T> {
    const isCurrent = session.guard()
    try {
      const result = await run()
      if (isCurrent()) apply(result)
      return result
    } catch (cause) {
      throw actionFailure(cause, failure)
    }
  }

  /** A create or update, with the saving flag. */
  async function saving(failure: string, run: () => Promise<Note>, apply: (note: Note) => void) {
    const isCurrent = session.guard()
    isSaving.value = true
    try {
      return await write(failure, run, apply)
    } finally {
      if (isCurrent()) isSaving.value = false
    }
  }

  function create(body: NewNote): Promise<Note> {
    return saving(
      NOTE_FAILURE.create,
      () => notesService.create(body),
      (note) => {
        // The load time stays as it was: a list that never loaded whole must still load.
        notes.value = [note, ...notes.value]
      },
    )
  }

  function update(id: string, body: NoteChanges): Promise<Note> {
    return saving(
      NOTE_FAILURE.update,
      () => notesService.update(id, body),
      (note) => {
        notes.value = notes.value.map((item) => (item.id === id ? note : item))
        invalidateCache()
      },
    )
  }

  function remove(id: string): Promise<void> {
    return write(
      NOTE_FAILURE.remove,
      () => notesService.delete(id),
      () => {
        notes.value = notes.value.filter((note) => note.id !== id)
        invalidateCache()
      },
    )
  }

  function invalidateCache(): void {
    loadedAt = 0
  }

  function forget(): void {
    notes.value = []
    isLoading.value = false
    isSaving.value = false
    error.value = null
    loadedAt = 0
  }

  return {
    notes,
    isLoading,
    isSaving,
    error,
    fetchMyNotes,
    create,
    update,
    remove,
    invalidateCache,
    reset: session.reset,
  }
})
