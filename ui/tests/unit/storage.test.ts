import { afterEach, describe, expect, it, vi } from 'vitest'
import {
  readStorage,
  readStorageJson,
  removeStorage,
  writeStorage,
  writeStorageJson,
} from '@/storage'
import { isOffline } from '@/env'

afterEach(() => {
  vi.restoreAllMocks()
  localStorage.clear()
})

function makeStorageUnavailable() {
  vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
    throw new DOMException('denied', 'SecurityError')
  })
}

describe('with working storage', () => {
  it('writes, reads and removes text', () => {
    expect(writeStorage('kovalin:k', 'v')).toBe(true)
    expect(readStorage('kovalin:k')).toBe('v')
    expect(removeStorage('kovalin:k')).toBe(true)
    expect(readStorage('kovalin:k')).toBeNull()
  })

  it.each([
    ['missing', undefined, 'fb'],
    ['empty', '', 'fb'],
    ['not JSON', '{oops', 'fb'],
    ['valid JSON', '{"a":1}', { a: 1 }],
  ])('readStorageJson of %s text', (_case, stored, expected) => {
    if (stored !== undefined) localStorage.setItem('kovalin:j', stored)
    expect(readStorageJson<unknown>('kovalin:j', 'fb')).toEqual(expected)
  })

  it('uses the validator result, or the fallback when it answers null', () => {
    localStorage.setItem('kovalin:j', '[]')
    expect(readStorageJson('kovalin:j', 'fb', () => null)).toBe('fb')
    expect(readStorageJson('kovalin:j', 'fb', (v) => (Array.isArray(v) ? 'list' : null))).toBe(
      'list',
    )
  })

  it.each([
    [
      'a cycle',
      (() => {
        const cyclic: Record<string, unknown> = {}
        cyclic.self = cyclic
        return cyclic
      })(),
    ],
    ['a BigInt', 10n],
    ['undefined', undefined],
  ])('writeStorageJson of %s gives false and keeps the stored text', (_case, value) => {
    localStorage.setItem('kovalin:j', '"before"')
    expect(writeStorageJson('kovalin:j', value)).toBe(false)
    expect(localStorage.getItem('kovalin:j')).toBe('"before"')
  })

  it('reports false when storage refuses a write (full)', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError')
    })
    expect(writeStorage('kovalin:k', 'v')).toBe(false)
    expect(writeStorageJson('kovalin:k', { a: 1 })).toBe(false)
  })
})

describe('with storage unavailable', () => {
  it('reads nothing, falls back and reports false without raising', () => {
    makeStorageUnavailable()
    expect(readStorage('kovalin:k')).toBeNull()
    expect(readStorageJson('kovalin:k', 42)).toBe(42)
    expect(writeStorage('kovalin:k', 'v')).toBe(false)
    expect(writeStorageJson('kovalin:k', 1)).toBe(false)
    expect(removeStorage('kovalin:k')).toBe(false)
  })
})

describe('isOffline', () => {
  it.each([
    [false, true],
    [true, false],
    [undefined, false],
  ])('navigator.onLine %s → %s', (onLine, offline) => {
    vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(onLine as boolean)
    expect(isOffline()).toBe(offline)
  })
})
