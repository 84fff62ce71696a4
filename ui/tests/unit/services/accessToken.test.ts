import { describe, expect, it } from 'vitest'
import { isAccessTokenValid } from '@/services/accessToken'
import { tokenWithClaims } from '../support/jwt'

const NOW = 1_800_000_000_000

describe('isAccessTokenValid', () => {
  it.each([
    ['exp one second ahead', tokenWithClaims({ exp: NOW / 1000 + 1 }), true],
    ['exp × 1000 equal to now', tokenWithClaims({ exp: NOW / 1000 }), true],
    [
      'exp in a fraction of a second before now',
      tokenWithClaims({ exp: NOW / 1000 - 0.001 }),
      false,
    ],
    ['exp in the past', tokenWithClaims({ exp: NOW / 1000 - 60 }), false],
    ['no exp', tokenWithClaims({ sub: 'u' }), false],
    ['a string exp', tokenWithClaims({ exp: String(NOW / 1000 + 60) }), false],
    ['a null payload', tokenWithClaims({}).replace(/\.[^.]+\./, `.${btoa('null')}.`), false],
    ['no middle part', 'header', false],
    ['an empty middle part', 'header..sig', false],
    ['a payload that is not base64 JSON', 'header.%%%.sig', false],
    ['an empty token', '', false],
    ['no token', null, false],
  ])('%s → %s', (_case, token, valid) => {
    expect(isAccessTokenValid(token, NOW)).toBe(valid)
  })

  it('reads base64url payloads that need "-", "_" and padding', () => {
    // "~~~" and "???" encode to "-" and "_" in base64url; the odd length needs padding.
    const payload = Buffer.from(JSON.stringify({ exp: NOW / 1000, n: '~~~???' })).toString(
      'base64url',
    )
    expect(payload).toMatch(/[-_]/)
    expect(payload.length % 4).not.toBe(0)
    expect(isAccessTokenValid(`h.${payload}.s`, NOW)).toBe(true)
  })
})
