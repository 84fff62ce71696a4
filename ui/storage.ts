// The only door to the web view's local storage. Storage that is missing, full or
// failing must never stop the UI, so nothing here throws.

function storageOrNull(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : (window.localStorage ?? null)
  } catch {
    return null
  }
}

export function readStorage(key: string): string | null {
  try {
    return storageOrNull()?.getItem(key) ?? null
  } catch {
    return null
  }
}

// Who is told when a write is refused (the window's notice), and whether one was refused
// before anyone listened. Writes that are retried after freeing space hold their reports.
const refusalListeners = new Set<() => void>()
let refusedUnheard = false
let heldAttempts = 0

function reportRefusal(): void {
  if (heldAttempts > 0) return
  if (refusalListeners.size === 0) refusedUnheard = true
  refusalListeners.forEach((listener) => listener())
}

/**
 * Calls `listener` after each refused write (storage full, failing or missing), and at once
 * when one was refused before anyone listened. Answers the function that stops it.
 */
export function onStorageWriteRefused(listener: () => void): () => void {
  refusalListeners.add(listener)
  if (refusedUnheard) {
    refusedUnheard = false
    listener()
  }
  return () => refusalListeners.delete(listener)
}

/**
 * Runs writes that free space and try again while they are refused: only an attempt that
 * fails in the end counts as a refused write.
 */
export function attemptStorageWrites(attempt: () => boolean): boolean {
  heldAttempts += 1
  let written = false
  try {
    written = attempt()
  } finally {
    heldAttempts -= 1
  }
  if (!written) reportRefusal()
  return written
}

export function writeStorage(key: string, text: string): boolean {
  const storage = storageOrNull()
  if (!storage) {
    reportRefusal()
    return false
  }
  try {
    storage.setItem(key, text)
    return true
  } catch {
    reportRefusal()
    return false
  }
}

export function removeStorage(key: string): boolean {
  const storage = storageOrNull()
  if (!storage) return false
  try {
    storage.removeItem(key)
    return true
  } catch {
    return false
  }
}

/**
 * Reads a JSON record. Missing, empty or unparsable text gives the fallback; a validator
 * turns the parsed value into a trusted record or answers null to refuse it.
 */
export function readStorageJson<T>(
  key: string,
  fallback: T,
  validate?: (value: unknown) => T | null | undefined,
): T {
  const text = readStorage(key)
  if (!text) return fallback
  let parsed: unknown
  try {
    parsed = JSON.parse(text)
  } catch {
    return fallback
  }
  if (!validate) return parsed as T
  return validate(parsed) ?? fallback
}

export function writeStorageJson(key: string, value: unknown): boolean {
  let text: string | undefined
  try {
    text = JSON.stringify(value)
  } catch {
    return false
  }
  // undefined, functions and symbols have no JSON form.
  if (text === undefined) return false
  return writeStorage(key, text)
}

/** Space a stored key takes: its key and text, two bytes a character as the browser counts. */
export interface StoredKeySize {
  key: string
  bytes: number
}

/** Every stored key with its size; empty when storage is unavailable. */
export function storageUsage(): StoredKeySize[] {
  const storage = storageOrNull()
  if (!storage) return []
  try {
    return Array.from({ length: storage.length }, (_, index) => storage.key(index))
      .filter((key) => key !== null)
      .map((key) => ({ key, bytes: 2 * (key.length + (storage.getItem(key)?.length ?? 0)) }))
  } catch {
    return []
  }
}
