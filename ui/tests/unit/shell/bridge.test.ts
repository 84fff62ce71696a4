import { afterEach, describe, expect, it, vi } from 'vitest'
import type { CommandArgs } from '@/shell/commands'
import { installFakeHost, loadShell, removeFakeHost } from './fakeHost'

afterEach(removeFakeHost)

describe('presence and window label', () => {
  it.each([
    ['no webkit object', undefined, false],
    ['no kovalin handler', { messageHandlers: {} }, false],
    ['postMessage is not a function', { messageHandlers: { kovalin: { postMessage: 1 } } }, false],
    ['a kovalin handler', { messageHandlers: { kovalin: { postMessage: () => null } } }, true],
  ])('with %s isDesktopShell is %s', async (_case, webkit, expected) => {
    ;(window as { webkit?: unknown }).webkit = webkit
    const shell = await loadShell()
    expect(shell.isDesktopShell).toBe(expected)
  })

  it.each([
    ['presenter', 'presenter'],
    [undefined, 'main'],
    ['', 'main'],
    [42, 'main'],
  ])('label %j reads as %s', async (label, expected) => {
    window.__KOVALIN_WINDOW_LABEL__ = label
    const shell = await loadShell()
    expect(shell.currentWindowLabel()).toBe(expected)
  })

  it('defines the dispatch object the host calls into', async () => {
    await loadShell()
    expect(typeof window.__kovalinShell?.dispatchEvent).toBe('function')
    expect(typeof window.__kovalinShell?.dispatchChannel).toBe('function')
  })
})

describe('invoke', () => {
  it('sends the command with camelCase args and resolves with the value', async () => {
    const verse = {
      book: 'John',
      bookShort: 'JHN',
      chapter: 3,
      verse: 16,
      text: 'For God so loved',
      translation: 'KJV',
    }
    const post = installFakeHost(() => ({ ok: true, value: verse }))
    const { invoke } = await loadShell()
    await expect(
      invoke('get_verse', { book: 'JHN', chapter: 3, verse: 16, translation: 'KJV' }),
    ).resolves.toEqual(verse)
    expect(post).toHaveBeenCalledWith({
      kind: 'invoke',
      cmd: 'get_verse',
      args: { book: 'JHN', chapter: 3, verse: 16, translation: 'KJV' },
    })
  })

  it('sends an empty record for a command without arguments and maps a missing value to null', async () => {
    const post = installFakeHost(() => ({ ok: true }))
    const { invoke } = await loadShell()
    await expect(invoke('start_window_drag')).resolves.toBeNull()
    expect(post).toHaveBeenCalledWith({ kind: 'invoke', cmd: 'start_window_drag', args: {} })
  })

  it('drops undefined optional arguments', async () => {
    const post = installFakeHost()
    const { invoke } = await loadShell()
    const args = { id: 'note-1', content: 'text', draft: undefined }
    await invoke('save_local_note', args as CommandArgs<'save_local_note'>)
    expect(post.mock.calls[0]?.[0]).toEqual({
      kind: 'invoke',
      cmd: 'save_local_note',
      args: { id: 'note-1', content: 'text' },
    })
  })

  it.each([
    [
      'a command error',
      () => ({ ok: false, error: 'Main window not found' }),
      'Main window not found',
    ],
    [
      'a bridge rejection',
      () => {
        throw new Error('handler went away')
      },
      'handler went away',
    ],
    [
      'a reply that is not JSON',
      () => 'not json',
      'The desktop shell sent a reply that is not JSON',
    ],
    ['a reply without ok', () => ({ value: 1 }), 'The desktop shell sent a malformed reply'],
    ['an error without text', () => ({ ok: false }), 'Unknown desktop shell error'],
  ])('rejects with a ShellError on %s', async (_case, answer, text) => {
    installFakeHost(answer)
    const { invoke, ShellError } = await loadShell()
    const failure = invoke('get_book_list')
    await expect(failure).rejects.toBeInstanceOf(ShellError)
    await expect(failure).rejects.toThrow(text)
  })

  it('rejects outside the desktop shell without throwing synchronously', async () => {
    const { invoke } = await loadShell()
    await expect(invoke('get_book_list')).rejects.toThrow(
      'Not running inside the Kovalin desktop shell',
    )
  })
})

describe('channels', () => {
  it('serialises a channel argument and delivers its messages in order until closed', async () => {
    const post = installFakeHost(() => ({
      ok: true,
      value: { status: 'upToDate', currentVersion: '1.0.0', version: null },
    }))
    const { invoke, Channel } = await loadShell()
    const received: unknown[] = []
    const channel = new Channel((message) => received.push(message))
    await invoke('install_app_update', { onEvent: channel })
    const sent = post.mock.calls[0]?.[0] as { args: { onEvent: unknown } }
    expect(sent.args.onEvent).toEqual({ __kovalinChannel: channel.id })

    window.__kovalinShell?.dispatchChannel(channel.id, {
      event: 'Started',
      data: { contentLength: 10 },
    })
    window.__kovalinShell?.dispatchChannel(channel.id, {
      event: 'Progress',
      data: { chunkLength: 4 },
    })
    channel.close()
    window.__kovalinShell?.dispatchChannel(channel.id, { event: 'Installing' })
    expect(received).toEqual([
      { event: 'Started', data: { contentLength: 10 } },
      { event: 'Progress', data: { chunkLength: 4 } },
    ])
  })

  it('gives every channel its own id', async () => {
    const { Channel } = await loadShell()
    const first = new Channel(() => undefined)
    const second = new Channel(() => undefined)
    expect(first.id).not.toBe(second.id)
  })
})

describe('events', () => {
  it('delivers host events to every listener until it unlistens', async () => {
    const { listen, unlisten } = await loadShell()
    const first = vi.fn()
    const second = vi.fn()
    const stopFirst = listen('kovalin:presenter-display-closed', first)
    listen('kovalin:presenter-display-closed', second)

    window.__kovalinShell?.dispatchEvent('kovalin:presenter-display-closed', { reason: 'escape' })
    stopFirst()
    unlisten('kovalin:presenter-display-closed', second)
    window.__kovalinShell?.dispatchEvent('kovalin:presenter-display-closed', null)

    expect(first).toHaveBeenCalledOnce()
    expect(first).toHaveBeenCalledWith({ reason: 'escape' }, 'kovalin:presenter-display-closed')
    expect(second).toHaveBeenCalledOnce()
  })

  it('keeps delivering to other listeners when one throws', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => undefined)
    const { listen } = await loadShell()
    const after = vi.fn()
    listen('kovalin:test', () => {
      throw new Error('boom')
    })
    listen('kovalin:test', after)
    window.__kovalinShell?.dispatchEvent('kovalin:test', 1)
    expect(after).toHaveBeenCalledWith(1, 'kovalin:test')
    expect(consoleError).toHaveBeenCalledOnce()
  })

  it.each([
    [null, null],
    ['presenter', 'presenter'],
  ])('emits through the host with target %j', async (target, sentTarget) => {
    const post = installFakeHost()
    const { emit } = await loadShell()
    await emit('kovalin:presenter-display-state', { index: 2 }, target)
    expect(post).toHaveBeenCalledWith({
      kind: 'emit',
      event: 'kovalin:presenter-display-state',
      payload: { index: 2 },
      target: sentTarget,
    })
  })

  it.each(['has space', 'dot.name', 'ümlaut', '', 'semi;colon'])(
    'refuses the event name %j before sending',
    async (name) => {
      const post = installFakeHost()
      const { emit, listen } = await loadShell()
      await expect(emit(name)).rejects.toThrow('Invalid event name')
      expect(() => listen(name, () => undefined)).toThrow('Invalid event name')
      expect(post).not.toHaveBeenCalled()
    },
  )

  it('surfaces a host refusal of an emit', async () => {
    installFakeHost(() => ({ ok: false, error: 'window "ghost" not found' }))
    const { emit } = await loadShell()
    await expect(emit('kovalin:x', null, 'ghost')).rejects.toThrow('window "ghost" not found')
  })

  it.each([
    [null, 1],
    ['main', 1],
    ['presenter', 0],
  ])(
    'outside the desktop shell an emit to %j reaches this window %i time(s)',
    async (target, calls) => {
      const { emit, listen } = await loadShell()
      const handler = vi.fn()
      listen('kovalin:local', handler)
      await emit('kovalin:local', 'hi', target)
      expect(handler).toHaveBeenCalledTimes(calls)
    },
  )
})
