import { apiClient } from './apiClient'

/** A verse note as the account service keeps it. */
export interface Note {
  id: string
  verseRef: string
  content: string
  tags: string[]
  isShared: boolean
  createdAt: string
  updatedAt: string
}

export interface NoteChanges {
  content: string
  tags: string[]
  isShared: boolean
}

export interface NewNote extends NoteChanges {
  verseRef: string
}

export const notesService = {
  getMyNotes(): Promise<Note[]> {
    return apiClient.get<Note[]>('/api/notes')
  },
  create(body: NewNote): Promise<Note> {
    return apiClient.post<Note>('/api/notes', body)
  },
  update(id: string, body: NoteChanges): Promise<Note> {
    return apiClient.put<Note>(`/api/notes/${encodeURIComponent(id)}`, body)
  },
  async delete(id: string): Promise<void> {
    await apiClient.delete<unknown>(`/api/notes/${encodeURIComponent(id)}`)
  },
}
