/**
 * Backups of everything this device keeps: the host writes the file (database, pictures and the
 * records handed to it here) and restores it at the next start; the records come back through
 * `applyRestoredRecords` before any store reads them.
 */
import {
  Channel,
  currentWindowLabel,
  invoke,
  isDesktopShell,
  type BackupCountKind,
  type BackupEvent,
  type BackupSummary,
  type DataUsage,
} from '@/shell'
import { readStorage, removeStorage, storageUsage, writeStorage } from '@/storage'

const RECORD_PREFIX = 'kovalin:'

/** Where each kind the page counts is kept in local storage; the host counts what its database keeps. */
const COUNTED_RECORDS: readonly { kind: BackupCountKind; key: string; field?: string }[] = [
  { kind: 'decks', key: 'kovalin:notations:v1' },
  { kind: 'songs', key: 'kovalin:custom-songs' },
  { kind: 'highlights', key: 'kovalin:verse-annotations', field: 'highlights' },
]

/** Entries of a stored list, or of one map field of a stored record; 0 when unreadable. */
export function countEntries(text: string | null, field?: string): number {
  if (text === null) return 0
  let value: unknown
  try {
    value = JSON.parse(text)
  } catch {
    return 0
  }
  if (field !== undefined)
    value =
      typeof value === 'object' && value !== null ? (value as Record<string, unknown>)[field] : null
  if (Array.isArray(value)) return value.length
  return typeof value === 'object' && value !== null ? Object.keys(value).length : 0
}

function appRecords(): Record<string, string> {
  const records: Record<string, string> = {}
  for (const { key } of storageUsage()) {
    const text = key.startsWith(RECORD_PREFIX) ? readStorage(key) : null
    if (text !== null) records[key] = text
  }
  return records
}

function recordCounts(records: Record<string, string>): Partial<Record<BackupCountKind, number>> {
  const counts: Partial<Record<BackupCountKind, number>> = {}
  for (const { kind, key, field } of COUNTED_RECORDS) {
    const matching = Object.keys(records).filter((name) => name.startsWith(key))
    counts[kind] = matching.reduce(
      (sum, name) => sum + countEntries(records[name] ?? null, field),
      0,
    )
  }
  return counts
}

function progressChannel(onProgress: (done: number) => void): Channel<BackupEvent> {
  return new Channel<BackupEvent>((message) => {
    if (message.event === 'Progress') onProgress(message.data.done)
  })
}

export const chooseBackupFile = (mode: 'save' | 'open'): Promise<string | null> =>
  invoke('choose_backup_file', { mode })

export function createBackup(
  path: string,
  onProgress: (done: number) => void,
): Promise<{ path: string; bytes: number }> {
  const records = appRecords()
  return invoke('create_backup', {
    path,
    records,
    counts: recordCounts(records),
    onEvent: progressChannel(onProgress),
  })
}

export const inspectBackup = (path: string): Promise<BackupSummary> =>
  invoke('inspect_backup', { path })

export const restoreBackup = (
  path: string,
  onProgress: (done: number) => void,
): Promise<BackupSummary> =>
  invoke('restore_backup', { path, onEvent: progressChannel(onProgress) })

export const dataUsage = (): Promise<DataUsage> => invoke('get_data_usage')

/**
 * Replaces this device's records by those of a restore, before any store reads them. Runs again
 * at the next start until every record is written, so an interruption loses nothing.
 */
export async function applyRestoredRecords(): Promise<void> {
  if (!isDesktopShell || currentWindowLabel() !== 'main') return
  try {
    const records = await invoke('take_restored_records')
    if (records === null) return
    for (const key of Object.keys(appRecords())) if (!(key in records)) removeStorage(key)
    const written = Object.entries(records).every(([key, text]) => writeStorage(key, text))
    if (written) await invoke('forget_restored_records')
    else
      console.warn('Some restored settings did not fit on this device; the next start tries again.')
  } catch (error) {
    console.warn('The restored settings could not be applied:', error)
  }
}
