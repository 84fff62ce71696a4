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

export function writeStorage(key: string, text: string): boolean {
  const storage = storageOrNull()
  if (!storage) return false
  try {
    storage.setItem(key, text)
    return true
  } catch {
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
