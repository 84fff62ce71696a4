import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  installFakeHost,
  removeFakeHost,
  type HostAnswer as Answer,
  type HostMessage as Message,
} from '../shell/fakeHost'

const CLOSED = 'kovalin:stage-display-closed'

/** The desktop host answering every command with `answer`, recording what the page asks. */
function installHost() {
  const host = {
    answer: ((): Answer => ({ ok: true, value: null })) as (message: Message) => Answer,
    invoked: (cmd: string) =>
      postMessage.mock.calls
        .map(([message]) => message)
        .filter((message) => message.kind === 'invoke' && message.cmd === cmd),
    send: (event: string, payload: unknown) => window.__kovalinShell!.dispatchEvent(event, payload),
  }
  const postMessage = installFakeHost((message) => host.answer(message))
  return host
}

let host: ReturnType<typeof installHost>

async function loadStore() {
  vi.resetModules()
  host = installHost()
  const { createPinia, setActivePinia } = await import('pinia')
  const { useStageDisplayStore } = await import('@/stores/stageDisplay.store')
  const { failureText } = await import('@/utils/actionFailure')
  setActivePinia(createPinia())
  return { stage: useStageDisplayStore(), failureText }
}

beforeEach(removeFakeHost)
afterEach(removeFakeHost)

describe('the stage display window inside the desktop shell', () => {
  it('opens on the chosen monitor and is open until the host says it has gone', async () => {
    const { stage } = await loadStore()
    await stage.open(0)
    expect(host.invoked('open_stage_window')).toEqual([
      expect.objectContaining({ args: { monitorIndex: 0 } }),
    ])
    expect(stage.isOpen).toBe(true)
    host.send('kovalin:presenter-display-closed', { type: 'closed' })
    expect(stage.isOpen).toBe(true)
    host.send(CLOSED, { type: 'disconnected', monitor: { name: 'A', width: 1, height: 1 } })
    expect(stage.isOpen).toBe(false)
  })

  it('closes through the host, and a second close asks nothing', async () => {
    const { stage } = await loadStore()
    await stage.open(1)
    await stage.close()
    await stage.close()
    expect(host.invoked('close_stage_window')).toHaveLength(1)
    expect(stage.isOpen).toBe(false)
  })

  it('gives the host’s reason when the window cannot open, and is not open', async () => {
    const { stage, failureText } = await loadStore()
    host.answer = (message) =>
      message.cmd === 'open_stage_window'
        ? { ok: false, error: 'No monitor could show the window.' }
        : { ok: true, value: null }
    const failure = await stage.open(0).catch((error: unknown) => error)
    expect(failureText(failure)).toBe('No monitor could show the window.')
    expect(stage.isOpen).toBe(false)
    // Whatever the failed open left behind is closed.
    expect(host.invoked('close_stage_window')).toHaveLength(1)
  })

  it('keeps saying open when the host cannot close the window, and says why', async () => {
    const { stage, failureText } = await loadStore()
    await stage.open(0)
    host.answer = () => ({ ok: false, error: 'The window did not close.' })
    const failure = await stage.close().catch((error: unknown) => error)
    expect(failureText(failure)).toBe('The window did not close.')
    expect(stage.isOpen).toBe(true)
  })
})
