function base64Url(text: string): string {
  return Buffer.from(text).toString('base64url')
}

/** An unsigned token with the given claims; the UI reads only `exp`. */
export function tokenWithClaims(claims: Record<string, unknown>): string {
  return `${base64Url('{"alg":"none"}')}.${base64Url(JSON.stringify(claims))}.sig`
}

export function tokenExpiringIn(seconds: number): string {
  return tokenWithClaims({ exp: Math.floor(Date.now() / 1000) + seconds })
}
