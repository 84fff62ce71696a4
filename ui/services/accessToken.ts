// Only the `exp` claim of the access token is read; the signature is the service's business.

function decodeBase64Url(segment: string): string {
  const base64 = segment.replace(/-/g, '+').replace(/_/g, '/')
  const padded = base64.padEnd(Math.ceil(base64.length / 4) * 4, '=')
  return atob(padded)
}

function expiryMillis(token: string): number | null {
  const payload = token.split('.')[1]
  if (!payload) return null
  try {
    const claims: unknown = JSON.parse(decodeBase64Url(payload))
    const exp = (claims as { exp?: unknown } | null)?.exp
    return typeof exp === 'number' && Number.isFinite(exp) ? exp * 1000 : null
  } catch {
    return null
  }
}

/** True when a token is present and its `exp` has not passed (no grace period). */
export function isAccessTokenValid(
  token: string | null | undefined,
  nowMillis: number = Date.now(),
): boolean {
  if (!token) return false
  const expiresAt = expiryMillis(token)
  return expiresAt !== null && expiresAt >= nowMillis
}
