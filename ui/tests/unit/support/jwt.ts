import { createHmac } from 'node:crypto'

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

/**
 * A token the account service issued, with its `exp` moved `seconds` from now and signed
 * again with the service's HS256 secret: genuine to the service apart from its lifetime.
 */
export function reissuedExpiringIn(token: string, secret: string, seconds: number): string {
  const [header, payload] = token.split('.')
  if (header === undefined || payload === undefined) throw new Error('Not a signed token')
  const claims = JSON.parse(Buffer.from(payload, 'base64url').toString('utf8')) as object
  const exp = Math.floor(Date.now() / 1000) + seconds
  const body = `${header}.${base64Url(JSON.stringify({ ...claims, exp }))}`
  return `${body}.${createHmac('sha256', secret).update(body).digest('base64url')}`
}
