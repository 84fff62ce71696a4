/** Texts of the remote control's settings: the address, the pairing code and the port. */

/** "4:05" until the code at `expiresAt` runs out; null once it has (or for a time unread). */
export function codeTimeLeft(expiresAt: string, now: number): string | null {
  const seconds = Math.ceil((Date.parse(expiresAt) - now) / 1000)
  if (!Number.isFinite(seconds) || seconds <= 0) return null
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`
}

/** "123 456": two groups read aloud and typed more easily than six digits in a row. */
export const groupedCode = (code: string): string =>
  code.length === 6 ? `${code.slice(0, 3)} ${code.slice(3)}` : code

/** The stage page at the same server as the phone page's `address`. */
export const stageAddress = (address: string): string => new URL('stage', address).href

export const LOWEST_PORT = 1024
export const HIGHEST_PORT = 65535

/** The port typed into the settings, or why it cannot be one. */
export function readPort(text: string): number | string {
  const port = Number(text.trim())
  if (!/^\d+$/.test(text.trim()) || port < LOWEST_PORT || port > HIGHEST_PORT) {
    return `Choose a port from ${LOWEST_PORT} to ${HIGHEST_PORT}.`
  }
  return port
}
