import { afterEach, describe, expect, it } from 'vitest'
import { installFakeHost, loadShell, removeFakeHost } from './fakeHost'

afterEach(removeFakeHost)

describe('windowOperation', () => {
  it.each([
    ['isMinimized', undefined, { kind: 'window', op: 'isMinimized' }],
    ['watchResize', undefined, { kind: 'window', op: 'watchResize' }],
    [
      'setFullscreen',
      { fullscreen: true },
      { kind: 'window', op: 'setFullscreen', fullscreen: true },
    ],
  ] as const)('sends %s as one window message', async (op, args, sent) => {
    const post = installFakeHost(() => ({ ok: true, value: null }))
    const { windowOperation } = await loadShell()
    await windowOperation(op, args as never)
    expect(post).toHaveBeenCalledWith(sent)
  })

  it('resolves with the value and rejects a refusal with the host text', async () => {
    const refusal = 'window operation "close" is not allowed for window "presenter"'
    installFakeHost((message) =>
      message.op === 'close' ? { ok: false, error: refusal } : { ok: true, value: true },
    )
    const { windowOperation, ShellError } = await loadShell()
    await expect(windowOperation('isMinimized')).resolves.toBe(true)
    await expect(windowOperation('close')).rejects.toEqual(new ShellError(refusal))
  })
})
