import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createRefreshTokenVault, RefreshTokenReadError } from '@/services/refreshTokenVault'
import { createTokenStore } from '@/services/tokenStore'
import { installFakeHost, removeFakeHost } from '../shell/fakeHost'

type Message = { kind: string; cmd?: string; args?: { key?: string; value?: string } }

/** A host whose secret commands keep one value, like the system keyring would. */
function secretHost(initial: string | null, failure?: string) {
  let secret = initial
  const post = installFakeHost((raw) => {
    const message = raw as Message
    if (failure) return { ok: false, error: failure }
    if (message.args?.key !== 'kovalin:rt') return { ok: false, error: 'key refused' }
    switch (message.cmd) {
      case 'read_secret':
        return { ok: true, value: secret }
      case 'write_secret':
        secret = message.args.value ?? null
        return { ok: true, value: null }
      case 'delete_secret':
        secret = null
        return { ok: true, value: null }
      default:
        return { ok: false, error: `unknown command ${message.cmd}` }
    }
  })
  return { post, secret: () => secret }
}

/** A fresh window's token store; `desktop` says whether the host offers a secret store. */
function tokenStoreIn(desktop: boolean) {
  return createTokenStore(createRefreshTokenVault(desktop))
}

const commandsSent = (post: ReturnType<typeof installFakeHost>) =>
  post.mock.calls.map(([message]) => (message as Message).cmd)

let warn: ReturnType<typeof vi.spyOn>

beforeEach(() => {
  localStorage.clear()
  warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined)
})
afterEach(removeFakeHost)

describe('inside the desktop shell', () => {
  it('keeps the refresh token in the secret store, never in local storage', async () => {
    const host = secretHost(null)
    const tokens = tokenStoreIn(true)
    await tokens.set('access', 'rt-1')
    expect(host.secret()).toBe('rt-1')
    expect(Object.keys(localStorage)).toEqual(['kovalin:session'])
    await tokens.clear()
    expect(host.secret()).toBeNull()
    expect(warn).not.toHaveBeenCalled()
  })

  it('reads a token saved by an earlier run', async () => {
    const host = secretHost('rt-saved')
    const tokens = tokenStoreIn(true)
    await expect(tokens.getRefresh()).resolves.toBe('rt-saved')
    await expect(tokens.getRefresh()).resolves.toBe('rt-saved')
    expect(commandsSent(host.post)).toEqual(['read_secret'])
  })

  it('moves a plain token from local storage into the secret store once', async () => {
    localStorage.setItem('kovalin:rt', 'rt-plain')
    const host = secretHost(null)
    const tokens = tokenStoreIn(true)
    await expect(tokens.getRefresh()).resolves.toBe('rt-plain')
    expect(host.secret()).toBe('rt-plain')
    expect(localStorage.getItem('kovalin:rt')).toBeNull()
    await tokens.getRefresh()
    expect(commandsSent(host.post).filter((cmd) => cmd === 'write_secret')).toHaveLength(1)
  })

  it('an empty refresh token leaves the stored one', async () => {
    const host = secretHost('rt-1')
    const tokens = tokenStoreIn(true)
    await tokens.set('access', '')
    expect(host.secret()).toBe('rt-1')
    expect(commandsSent(host.post)).not.toContain('write_secret')
  })

  it('without a secret service keeps the token in memory and warns once', async () => {
    localStorage.setItem('kovalin:rt', 'rt-plain')
    secretHost(null, 'Secret storage is unavailable: no keyring answered')
    const tokens = tokenStoreIn(true)
    await expect(tokens.getRefresh()).resolves.toBe('rt-plain')
    await tokens.set('access', 'rt-2')
    await expect(tokens.getRefresh()).resolves.toBe('rt-2')
    expect(localStorage.getItem('kovalin:rt')).toBeNull()
    expect(warn).toHaveBeenCalledOnce()
    expect(String(warn.mock.calls[0]?.[0])).toContain('kept in memory only')
  })
  it('a read the keyring fails is an error of its own; the token is kept and read again', async () => {
    const host = secretHost('rt-saved', 'Secret storage failed: the collection is locked')
    const tokens = tokenStoreIn(true)
    const failure = await tokens.getRefresh().catch((e: unknown) => e)
    expect(failure).toBeInstanceOf(RefreshTokenReadError)
    expect((failure as Error).message).toBe(
      'The saved sign-in could not be read from protected storage: Secret storage failed: the collection is locked',
    )
    await expect(tokens.getRefresh()).rejects.toBeInstanceOf(RefreshTokenReadError)
    expect(commandsSent(host.post)).toEqual(['read_secret', 'read_secret'])
    expect(host.secret()).toBe('rt-saved')
  })
})

describe('in a plain browser', () => {
  it('keeps the token in memory only, removes a plain one and warns once', async () => {
    localStorage.setItem('kovalin:rt', 'rt-plain')
    const tokens = tokenStoreIn(false)
    await expect(tokens.getRefresh()).resolves.toBe('rt-plain')
    await tokens.set('access', 'rt-2')
    await expect(tokens.getRefresh()).resolves.toBe('rt-2')
    expect(localStorage.getItem('kovalin:rt')).toBeNull()
    expect(warn).toHaveBeenCalledOnce()
  })
})

describe('token store', () => {
  it.each([
    ['1', true],
    ['true', false],
    [null, false],
  ])('session marker %j means a session: %s', (marker, expected) => {
    if (marker !== null) localStorage.setItem('kovalin:session', marker)
    const tokens = tokenStoreIn(false)
    expect(tokens.hasSession()).toBe(expected)
  })

  it('set and clear remove the legacy keys; the access token stays in memory', async () => {
    const tokens = tokenStoreIn(false)
    for (const operation of [() => tokens.set('acc', 'rt'), () => tokens.clear()]) {
      localStorage.setItem('kovalin:access_token', 'old')
      localStorage.setItem('kovalin:refresh_token', 'old')
      await operation()
      expect(localStorage.getItem('kovalin:access_token')).toBeNull()
      expect(localStorage.getItem('kovalin:refresh_token')).toBeNull()
    }
    await tokens.set('acc', 'rt')
    expect(tokens.getAccess()).toBe('acc')
    expect(JSON.stringify(localStorage)).not.toContain('acc')
  })
})
