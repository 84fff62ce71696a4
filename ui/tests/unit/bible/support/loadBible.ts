import { vi } from 'vitest'
import { installFakeHost, removeFakeHost } from '../../shell/fakeHost'

export type NativeAnswer = (command: string, args: Record<string, unknown>) => unknown

/** How the fake host answers: `{ value }` succeeds, `{ error }` fails like a host error text. */
export function nativeReply(answer: NativeAnswer) {
  return (message: Record<string, unknown>) => {
    const reply = answer(String(message.cmd), message.args as Record<string, unknown>) as
      { value: unknown } | { error: string }
    return 'error' in reply ? { ok: false, error: reply.error } : { ok: true, value: reply.value }
  }
}

/**
 * Fresh module copies pointed at the given passage API; inside the desktop shell when a
 * native answer is given (the bridge reads its environment once, at load).
 */
export async function loadBibleService(bibleBaseUrl: string, native?: NativeAnswer) {
  vi.stubEnv('VITE_BIBLE_API_BASE_URL', bibleBaseUrl)
  removeFakeHost()
  const postMessage = native ? installFakeHost(nativeReply(native)) : null
  vi.resetModules()
  const service = await import('@/services/bible.service')
  const nativeCalls = () =>
    (postMessage?.mock.calls ?? []).map(([message]) => ({ cmd: message.cmd, args: message.args }))
  return { service, nativeCalls }
}
