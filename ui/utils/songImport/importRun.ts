import { duplicateKey } from '../songMatching'
import type { SongDraft } from '../songRecords'
import { readSongFile, REFUSALS, type Refusal, type SongFileReading } from './index'

/**
 * An import of many song files: each file read whole, songs already in the library (or met
 * earlier in the same import) skipped, and the rest saved in batches. A batch is saved in one
 * transaction, so a failure keeps none of its songs and no song is ever half saved.
 */

/** A chosen file: its bytes, or why they could not be had. */
export interface ChosenSongFile {
  /** The name shown in the report: the path inside the chosen folder, or the file name. */
  path: string
  bytes?: Uint8Array
  error?: 'too-large' | 'unreadable'
}

export interface ImportProgress {
  done: number
  total: number
  current: string
}

export interface RefusedFile {
  path: string
  reason: string
}

export interface ImportReport {
  imported: { path: string; title: string }[]
  alreadyPresent: { path: string; title: string }[]
  refused: RefusedFile[]
}

export interface ImportSteps {
  /** Duplicate keys of the songs already in the library. */
  existingKeys: ReadonlySet<string>
  /** Saves a batch all or nothing; a rejection's message is shown for each of its files. */
  save: (songs: SongDraft[]) => Promise<void>
  progress: (progress: ImportProgress) => void
  /** Lets the page paint; the import runs in slices between these. */
  pause: () => Promise<void>
  now?: () => number
}

// Each slice ends with one save and one repaint of the library, which cost far more than a
// file's reading: ten slices a second keep the progress moving and a 1,000-file import near a
// second (40 ms slices took eight).
const SLICE_MS = 100

const CHOOSER_ERRORS: Record<NonNullable<ChosenSongFile['error']>, Refusal> = {
  'too-large': REFUSALS.tooLarge,
  unreadable: REFUSALS.unreadable,
}

function readChosen(file: ChosenSongFile): SongFileReading {
  if (file.error) return { refusal: CHOOSER_ERRORS[file.error] }
  if (!file.bytes) return { refusal: REFUSALS.unreadable }
  try {
    return readSongFile(file.path, file.bytes)
  } catch {
    // A reader fault on one odd file must not stop the files after it.
    return { refusal: REFUSALS.unreadable }
  }
}

/** A failure's own message, as the operator reads it. */
export const errorText = (error: unknown): string =>
  error instanceof Error && error.message ? error.message : String(error)

const failureText = (error: unknown): string => `Could not be saved: ${errorText(error)}`

export async function importSongFiles(
  files: readonly ChosenSongFile[],
  steps: ImportSteps,
): Promise<ImportReport> {
  const now = steps.now ?? (() => performance.now())
  const report: ImportReport = { imported: [], alreadyPresent: [], refused: [] }
  const keys = new Set(steps.existingKeys)
  let batch: { path: string; song: SongDraft; key: string }[] = []

  async function saveBatch(): Promise<void> {
    if (batch.length === 0) return
    const saving = batch
    batch = []
    try {
      await steps.save(saving.map((entry) => entry.song))
      for (const { path, song } of saving) report.imported.push({ path, title: song.title })
    } catch (error) {
      for (const { path, key } of saving) {
        keys.delete(key)
        report.refused.push({ path, reason: failureText(error) })
      }
    }
  }

  let sliceStart = now()
  for (const [index, file] of files.entries()) {
    steps.progress({ done: index, total: files.length, current: file.path })
    const reading = readChosen(file)
    if ('refusal' in reading) {
      report.refused.push({ path: file.path, reason: reading.refusal })
    } else {
      const key = duplicateKey(reading.song)
      if (keys.has(key)) report.alreadyPresent.push({ path: file.path, title: reading.song.title })
      else {
        keys.add(key)
        batch.push({ path: file.path, song: reading.song, key })
      }
    }
    if (now() - sliceStart >= SLICE_MS) {
      await saveBatch()
      await steps.pause()
      sliceStart = now()
    }
  }
  await saveBatch()
  steps.progress({ done: files.length, total: files.length, current: '' })
  return report
}
