import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope, type EffectScope } from 'vue'
import type { LiveStatus } from '@/utils/liveStatus'
import type { ServiceItem } from '@/utils/serviceRecords'
import { installScriptedHost, removeScriptedHost } from '../components/shell/scriptedHost'
import { DECK, HYMN, WELCOME } from '../../support/serviceItems'

const COMMAND = 'kovalin:remote-command'
const REMOTE_ON = {
  enabled: true,
  port: 51837,
  addresses: ['http://192.168.1.20:51837/'],
  pairingCode: '123456',
  codeExpiresAt: '2026-12-20T10:05:00.000Z',
  listening: true,
  error: null,
}

interface Answer {
  requestId: string
  ok: boolean
  error?: string
}

let scope: EffectScope | null = null
const flush = () => new Promise((resolve) => setTimeout(resolve, 0))

/** The main window's shell with remote control as the host reports it, and a host that records. */
async function mainWindow(remote: Record<string, unknown> = REMOTE_ON) {
  vi.resetModules()
  const published: LiveStatus[] = []
  const answers: Answer[] = []
  // What reached the host, in order: a status must be there before the answer that follows it.
  const sent: string[] = []
  let settings = { ...remote }
  const host = installScriptedHost({
    get_remote_control: () => settings,
    set_remote_control: (args) => {
      settings = { ...settings, ...args }
      return settings
    },
    list_remote_devices: () => [],
    list_remote_api_keys: () => [],
    save_service: () => ({ updatedAt: '2026-12-20T10:00:00.000Z' }),
    publish_remote_status: ({ status }) => {
      published.push(status as LiveStatus)
      sent.push('status')
    },
    answer_remote_command: (answer) => {
      answers.push(answer as unknown as Answer)
      sent.push('answer')
    },
  })
  const { createPinia, setActivePinia } = await import('pinia')
  setActivePinia(createPinia())
  const { useRemoteControl } = await import('@/composables/useRemoteControl')
  const { usePresenterStore } = await import('@/stores/presenter.store')
  const { useServicesStore } = await import('@/stores/services.store')
  const { useRemoteControlStore } = await import('@/stores/remoteControl.store')
  scope = effectScope()
  scope.run(() => useRemoteControl())
  await vi.waitFor(() => expect(host.invoked).toContain('get_remote_control'))
  const services = useServicesStore()
  const presenter = usePresenterStore()
  const lastStatus = () => published.at(-1)

  /** Sends a remote action as the host does and waits for the page's answer. */
  async function remoteAction(action: Record<string, unknown>): Promise<Answer> {
    const requestId = `request-${answers.length + 1}`
    window.__kovalinShell!.dispatchEvent(COMMAND, { requestId, ...action })
    await vi.waitFor(() => expect(answers.map((answer) => answer.requestId)).toContain(requestId))
    return answers.find((answer) => answer.requestId === requestId)!
  }

  /** A service of a song (4 slides), a deck (2) and a text (1), live on the song's first slide. */
  async function liveService() {
    await services.create('Sunday 20 December')
    for (const { kind, title, content } of [HYMN, DECK, WELCOME] as ServiceItem[]) {
      await services.addItem({ kind, title, content } as Parameters<typeof services.addItem>[0])
    }
    await services.goLive(services.current!.items[0]!.id)
    await vi.waitFor(() => expect(lastStatus()?.live).toBe(true))
  }

  return {
    host,
    published,
    sent,
    presenter,
    remote: useRemoteControlStore(),
    lastStatus,
    remoteAction,
    liveService,
  }
}

beforeEach(() => localStorage.clear())

afterEach(() => {
  scope?.stop()
  scope = null
  removeScriptedHost()
})

describe('the main window answering remotes', () => {
  it('steps, blanks and goes to items on the operator presentation, publishing before answering', async () => {
    const { presenter, lastStatus, remoteAction, liveService, sent } = await mainWindow()
    await liveService()
    const position = () => [lastStatus()!.item?.title, lastStatus()!.slide?.index]

    expect(await remoteAction({ action: 'next' })).toMatchObject({ ok: true })
    expect(presenter.session.currentIndex).toBe(1)
    expect(position()).toEqual(['Morning hymn', 1])
    expect(sent.slice(-2)).toEqual(['status', 'answer'])

    expect(await remoteAction({ action: 'previous' })).toMatchObject({ ok: true })
    expect(position()).toEqual(['Morning hymn', 0])

    await remoteAction({ action: 'goto', item: 1, slide: 1 })
    expect(presenter.session.currentIndex).toBe(5)
    expect(position()).toEqual(['Notices', 1])

    for (const [state, blanked] of [
      ['on', true],
      ['on', true],
      ['toggle', false],
      ['toggle', true],
      ['off', false],
    ] as const) {
      expect(await remoteAction({ action: 'blank', state })).toMatchObject({ ok: true })
      expect([presenter.isBlanked, lastStatus()!.blanked]).toEqual([blanked, blanked])
    }

    expect(await remoteAction({ action: 'message', text: '  Two   minutes ' })).toMatchObject({
      ok: true,
    })
    expect(lastStatus()!.message).toBe('Two minutes')
  })

  it('refuses a go-to that reaches no slide and leaves the presentation where it was', async () => {
    const { presenter, remoteAction, liveService } = await mainWindow()
    await liveService()
    await remoteAction({ action: 'next' })
    expect(await remoteAction({ action: 'goto', item: 7, slide: 0 })).toEqual({
      requestId: 'request-2',
      ok: false,
      error: 'There is no item 7.',
    })
    expect(await remoteAction({ action: 'goto', item: 2, slide: 1 })).toMatchObject({
      ok: false,
      error: 'Item 2 has no slide 1.',
    })
    expect(await remoteAction({ action: 'goto', item: 'two' })).toMatchObject({
      ok: false,
      error: 'Go to needs an item number (0 is the first item).',
    })
    expect(presenter.session.currentIndex).toBe(1)
  })

  it('says nothing is live when no slides are loaded, and still takes a stage message', async () => {
    const { remoteAction, lastStatus } = await mainWindow()
    await vi.waitFor(() => expect(lastStatus()).toMatchObject({ live: false }))
    for (const action of [
      { action: 'next' },
      { action: 'previous' },
      { action: 'blank', state: 'on' },
      { action: 'goto', item: 0, slide: 0 },
    ]) {
      expect(await remoteAction(action)).toMatchObject({ ok: false, error: 'Nothing is live.' })
    }
    expect(await remoteAction({ action: 'message', text: 'Wrap up' })).toMatchObject({ ok: true })
    expect(lastStatus()).toMatchObject({ live: false, blanked: false, message: 'Wrap up' })
  })

  it('publishes each change of what is live once, and nothing while remote control is off', async () => {
    const { presenter, published, remote, liveService } = await mainWindow()
    await liveService()
    const before = published.length
    presenter.next()
    presenter.next()
    await vi.waitFor(() => expect(published.length).toBe(before + 1))
    expect(published.at(-1)!.slide).toMatchObject({ index: 2, text: 'Sweet the rain' })

    await remote.setEnabled(false)
    presenter.next()
    await flush()
    expect(published.length).toBe(before + 1)
  })

  it('links nothing while the host has remote control off', async () => {
    const { host, presenter } = await mainWindow({ ...REMOTE_ON, enabled: false, listening: false })
    presenter.loadSlides([
      { source: 'song', verseRef: 'a', text: 'One', songTitle: 'S', sectionLabel: 'V' },
    ])
    await flush()
    expect(host.invoked).not.toContain('publish_remote_status')
  })
})
