import { afterEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, nextTick } from 'vue'
import { mount } from '@vue/test-utils'
import {
  installFakeHost,
  removeFakeHost,
  type HostAnswer as Answer,
  type HostMessage as Message,
} from '../shell/fakeHost'

const monitor = (name: string, isPrimary: boolean, width = 1920) => ({
  name,
  width,
  height: 1080,
  scaleFactor: 1,
  isPrimary,
})

/** Mounts a screen that uses the monitor list, with a fresh bridge client. */
async function mountScreen() {
  vi.resetModules()
  const { useDisplayMonitors } = await import('@/composables/useDisplayMonitors')
  let result!: ReturnType<typeof useDisplayMonitors>
  mount(
    defineComponent({
      setup() {
        result = useDisplayMonitors()
        return () => h('div')
      },
    }),
  )
  await vi.waitFor(() => expect(result.loading.value).toBe(false))
  return result
}

/** The same inside a (fake) desktop host that answers every bridge message with `answer`. */
function mountInHost(answer: (message: Message) => Answer) {
  installFakeHost(answer)
  return mountScreen()
}

afterEach(removeFakeHost)

const listed = (value: unknown) => (message: Message) =>
  message.cmd === 'get_display_monitors'
    ? ({ ok: true, value } as Answer)
    : ({ ok: false, error: 'refused' } as Answer)

describe('useDisplayMonitors', () => {
  it('outside the desktop shell keeps the one fallback entry', async () => {
    const result = await mountScreen()
    await nextTick()
    expect(result.monitors.value).toEqual([
      {
        name: 'Primary Display',
        width: window.screen.width || 1920,
        height: window.screen.height || 1080,
        scaleFactor: window.devicePixelRatio || 1,
        isPrimary: true,
      },
    ])
    expect(result.selectedMonitorIndex.value).toBe(0)
  })

  it.each([
    ['primary first', [monitor('A', true), monitor('B', false)], 1],
    ['primary listed second', [monitor('A', false), monitor('B', true)], 0],
    ['one monitor', [monitor('A', true)], 0],
  ])('takes the host list (%s) and preselects %i', async (_name, list, selected) => {
    const result = await mountInHost(listed(list))
    expect(result.monitors.value).toEqual(list)
    expect(result.selectedMonitorIndex.value).toBe(selected)
  })

  it.each<[string, Answer]>([
    ['an empty list', { ok: true, value: [] }],
    ['a refused command', { ok: false, error: 'refused' }],
  ])('after %s asks the window interface', async (_name, commandAnswer) => {
    const fromWindow = [monitor('', true, 2560), monitor('DP-2', true)]
    const result = await mountInHost((message) =>
      message.kind === 'window' ? { ok: true, value: fromWindow } : commandAnswer,
    )
    expect(result.monitors.value.map(({ name, isPrimary }) => [name, isPrimary])).toEqual([
      ['Monitor 1', true],
      ['DP-2', false],
    ])
    expect(result.selectedMonitorIndex.value).toBe(1)
  })

  it('keeps the fallback when nothing can be read, and re-reads when monitors change', async () => {
    let answer: Answer = { ok: false, error: 'refused' }
    const result = await mountInHost(() => answer)
    expect(result.monitors.value).toHaveLength(1)
    expect(result.monitors.value[0]!.name).toBe('Primary Display')

    answer = { ok: true, value: [monitor('A', true), monitor('B', false)] }
    window.__kovalinShell!.dispatchEvent('kovalin:monitors-changed', null)
    await vi.waitFor(() => expect(result.monitors.value).toHaveLength(2))
    expect(result.selectedMonitorIndex.value).toBe(1)
  })
})
