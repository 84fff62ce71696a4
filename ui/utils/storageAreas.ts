/** What the stored keys of this device hold, grouped as the Settings storage section lists it. */
import type { StoredKeySize } from '@/storage'

export type StorageAreaId =
  'song-texts' | 'song-packs' | 'songs' | 'notations' | 'calendar' | 'verse-annotations' | 'other'

export interface StorageArea {
  id: StorageAreaId
  label: string
  bytes: number
}

// Local storage holds about 5 MB per origin, shared by every key.
export const STORAGE_QUOTA_BYTES = 5 * 1024 * 1024

const AREAS: readonly { id: StorageAreaId; label: string; holds: (key: string) => boolean }[] = [
  {
    id: 'song-texts',
    label: 'Downloaded song texts',
    holds: (key) => key.startsWith('kovalin:lang-packs:') && key.endsWith(':content'),
  },
  {
    id: 'song-packs',
    label: 'Language pack indexes',
    holds: (key) => key.startsWith('kovalin:lang-packs:'),
  },
  {
    id: 'songs',
    label: 'Your songs and hymn edits',
    holds: (key) => key === 'kovalin:custom-songs' || key === 'kovalin:song-edits',
  },
  { id: 'notations', label: 'Notation decks', holds: (key) => key.startsWith('kovalin:notations') },
  { id: 'calendar', label: 'Calendar events', holds: (key) => key.startsWith('kovalin:calendar') },
  {
    id: 'verse-annotations',
    label: 'Verse highlights',
    holds: (key) => key.startsWith('kovalin:verse-annotations'),
  },
  { id: 'other', label: 'Settings and other', holds: () => true },
]

/** The areas that hold anything, largest first. */
export function storageAreas(keys: readonly StoredKeySize[]): StorageArea[] {
  const totals = new Map<StorageAreaId, number>()
  for (const { key, bytes } of keys) {
    const area = AREAS.find((candidate) => candidate.holds(key))!
    totals.set(area.id, (totals.get(area.id) ?? 0) + bytes)
  }
  return AREAS.filter((area) => totals.has(area.id))
    .map(({ id, label }) => ({ id, label, bytes: totals.get(id)! }))
    .sort((a, b) => b.bytes - a.bytes)
}

/** "12 KB", "1.4 MB": sizes as the section shows them. */
export function storageSize(bytes: number): string {
  if (bytes < 1024 * 1024) return `${Math.max(1, Math.round(bytes / 1024))} KB`
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`
}
