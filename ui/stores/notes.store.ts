import { defineStore } from 'pinia'
import { ref } from 'vue'
import { isOffline } from '@/env'
import { notesService, type NewNote, type Note, type NoteChanges } from '@/services/notes.service'
import { useSignOutResets } from './signOutResets.store'

export type { Note } from '@/services/notes.service'

export const NOTES_CACHE_MS = 300000

export const useNotesStore = defineStore('notes', () => {
  const notes = ref<Note[]>([])
  const isLoading = ref(false)
  const isSaving = ref(false)
  const error = ref<string | null>(null)
  // Set only by a load or write that succeeded, so a failed first load never hides notes.
  let loadedAt = 0

  const isFresh = () => notes.value.length > 0 && Date.now() - loadedAt < NOTES_CACHE_MS

  async function fetchMyNotes(force = false): Promise<void> {
    if (isOffline()) {
      error.value = null
      return
    }
    if (!force && isFresh()) return
    isLoading.value = true
    error.value = null
    try {
      notes.value = await notesService.getMyNotes()
      loadedAt = Date.now()
    } catch {
      error.value = 'Failed to load notes.'
    } finally {
      isLoading.value = false
    }
  }

  /** Runs a create or update with the saving flag and the store's failure text. */
  async function saving<T>(failure: string, write: () => Promise<T>): Promise<T> {
    isSaving.value = true
    error.value = null
    try {
      return await write()
    } catch (cause) {
      error.value = failure
      throw cause
    } finally {
      isSaving.value = false
    }
  }

  function create(body: NewNote): Promise<Note> {
    return saving('Failed to create note.', async () => {
      const note = await notesService.create(body)
      // The load time stays as it was: a list that never loaded whole must still load.
      notes.value = [note, ...notes.value]
      return note
    })
  }

  function update(id: string, body: NoteChanges): Promise<Note> {
    return saving('Failed to update note.', async () => {
      const note = await notesService.update(id, body)
      notes.value = notes.value.map((item) => (item.id === id ? note : item))
      invalidateCache()
      return note
    })
  }

  async function remove(id: string): Promise<void> {
    try {
      await notesService.delete(id)
    } catch (cause) {
      error.value = 'Failed to delete note.'
      throw cause
    }
    notes.value = notes.value.filter((note) => note.id !== id)
    invalidateCache()
  }

  function invalidateCache(): void {
    loadedAt = 0
  }

  function reset(): void {
    notes.value = []
    error.value = null
    loadedAt = 0
  }

  useSignOutResets().join(reset)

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
    reset,
  }
})
