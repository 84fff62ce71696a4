import { vi } from 'vitest'
import { removeFakeHost } from '../../shell/fakeHost'

/** A native command's outcome: `{ value }` succeeds, `{ error }` fails with a host error text. */
export type NativeReply = { value: unknown } | { error: string }
export type NativeAnswer = (
  command: string,
  args: Record<string, unknown>,
) => NativeReply | Promise<NativeReply>

export interface NativeCall {
  cmd: string
  args: Record<string, unknown>
}

/**
 * Stands in for the desktop host's script message handler, answering the way the host
 * does (a JSON text with ok/value or ok/error), possibly after a delay the test controls.
 */
function installHost(answer: NativeAnswer): NativeCall[] {
  const calls: NativeCall[] = []
  const postMessage = async (message: Record<string, unknown>) => {
    const call = { cmd: String(message.cmd), args: message.args as Record<string, unknown> }
    calls.push(call)
    const reply = await answer(call.cmd, call.args)
    return JSON.stringify(
      'error' in reply ? { ok: false, error: reply.error } : { ok: true, value: reply.value },
    )
  }
  window.webkit = { messageHandlers: { kovalin: { postMessage } } }
  return calls
}

/**
 * Fresh module copies pointed at the given passage API; inside the desktop shell when a
 * native answer is given (the bridge reads its environment once, at load).
 */
export async function loadBibleService(bibleBaseUrl: string, native?: NativeAnswer) {
  vi.stubEnv('VITE_BIBLE_API_BASE_URL', bibleBaseUrl)
  removeFakeHost()
  const calls = native ? installHost(native) : []
  vi.resetModules()
  const module = await import('@/services/bible.service')
  const { ChapterCache } = await import('@/services/bibleChapterCache')
  // Web answers go through one cache, as the chapters store passes its own.
  const cache = new ChapterCache()
  const service = {
    ...module,
    getChapter: (book: string, chapter: number, translation?: string, signal?: AbortSignal) =>
      module.getChapter(book, chapter, translation, signal, cache),
  }
  return { service, nativeCalls: () => [...calls] }
}

/** The service plus fresh `bible`, `biblePreferences` and `verseAnnotations` stores. */
export async function loadBibleStores(bibleBaseUrl: string, native?: NativeAnswer) {
  const { service, nativeCalls } = await loadBibleService(bibleBaseUrl, native)
  const { createPinia, setActivePinia } = await import('pinia')
  const pinia = createPinia()
  setActivePinia(pinia)
  const [{ useBibleStore }, { useBiblePreferencesStore }, { useVerseAnnotationsStore }] =
    await Promise.all([
      import('@/stores/bible.store'),
      import('@/stores/biblePreferences.store'),
      import('@/stores/verseAnnotations.store'),
    ])
  return {
    service,
    nativeCalls,
    pinia,
    bible: useBibleStore(),
    preferences: useBiblePreferencesStore(),
    annotations: useVerseAnnotationsStore(),
  }
}
