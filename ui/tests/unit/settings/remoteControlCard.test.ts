import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import type { RemoteControlState } from '@/shell'
import { installScriptedHost, removeScriptedHost } from '../components/shell/scriptedHost'

const OFF: RemoteControlState = {
  enabled: false,
  port: 51837,
  addresses: [],
  pairingCode: '',
  codeExpiresAt: '',
  listening: false,
  error: null,
}
const inFiveMinutes = () => new Date(Date.now() + 300_000).toISOString()
const on = (port: number): RemoteControlState => ({
  enabled: true,
  port,
  addresses: [`http://192.168.1.20:${port}/`],
  pairingCode: '042917',
  codeExpiresAt: inFiveMinutes(),
  listening: true,
  error: null,
})
const PHONES = [
  {
    id: 'd1',
    name: 'Lydia’s phone',
    pairedAt: '2026-12-20T09:00:00Z',
    lastSeenAt: '2026-12-20T09:30:00Z',
  },
  {
    id: 'd2',
    name: 'Stage tablet',
    pairedAt: '2026-12-20T09:05:00Z',
    lastSeenAt: '2026-12-20T09:31:00Z',
  },
]

let wrapper: VueWrapper | null = null

/** The card on a desktop host that keeps its settings, devices and keys as the real one does. */
async function card(busyPort: number | null = null) {
  vi.resetModules()
  let state = OFF
  let devices = [...PHONES]
  let keys: { id: string; name: string; createdAt: string; lastUsedAt: string | null }[] = []
  const host = installScriptedHost({
    get_remote_control: () => state,
    set_remote_control: ({ enabled, port }) => {
      const wanted = port as number
      state =
        enabled !== true
          ? { ...OFF, port: wanted }
          : wanted === busyPort
            ? {
                ...OFF,
                enabled: true,
                port: wanted,
                error: `Port ${wanted} is in use. Choose another port.`,
              }
            : on(wanted)
      return state
    },
    list_remote_devices: () => devices,
    forget_remote_device: ({ id }) => void (devices = devices.filter((device) => device.id !== id)),
    forget_all_remote_devices: () => void (devices = []),
    list_remote_api_keys: () => keys,
    create_remote_api_key: ({ name }) => {
      keys = [
        ...keys,
        { id: 'k1', name: name as string, createdAt: '2026-12-20T09:00:00Z', lastUsedAt: null },
      ]
      return { id: 'k1', name, key: 'q8X-secret-key' }
    },
    revoke_remote_api_key: ({ id }) => void (keys = keys.filter((key) => key.id !== id)),
  })
  const { createPinia } = await import('pinia')
  const { default: Card } = await import('@/components/settings/SettingsRemoteControlCard.vue')
  wrapper = mount(Card, { global: { plugins: [createPinia()] }, attachTo: document.body })
  await flushPromises()
  return { host, wrapper, devices: () => devices, keys: () => keys }
}

const button = (root: VueWrapper, text: string) => {
  const found = root.findAll('button').find((candidate) => candidate.text() === text)
  if (!found) throw new Error(`no button "${text}"`)
  return found
}
/** A confirmation dialog's button: the dialog is teleported to the document's body. */
const dialogButton = (text: string) =>
  [...document.body.querySelectorAll<HTMLButtonElement>('[role="dialog"] button')].find(
    (candidate) => candidate.textContent?.trim() === text,
  )!

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  removeScriptedHost()
})

describe('the remote control card', () => {
  it('turns remote control on and shows the address, its QR code, the code and the stage link', async () => {
    const { wrapper } = await card()
    expect(wrapper.find('[data-testid="remote-address"]').exists()).toBe(false)
    await wrapper.find('[role="switch"]').trigger('click')
    await flushPromises()
    expect(wrapper.find('[data-testid="remote-url"]').text()).toBe('http://192.168.1.20:51837/')
    expect(wrapper.find('[data-testid="stage-url"]').text()).toBe('http://192.168.1.20:51837/stage')
    expect(wrapper.find('[data-testid="pairing-code"]').text()).toBe('042 917')
    expect(wrapper.find('[data-testid="remote-qr"] path').attributes('d')).toMatch(/^M0 0h1v1h-1z/)
    expect(wrapper.text()).toMatch(/Changes in [45]:\d\d/)
  })

  it('says when the port is in use and applies another one', async () => {
    const { wrapper } = await card(51837)
    await wrapper.find('[role="switch"]').trigger('click')
    await flushPromises()
    expect(wrapper.find('[data-testid="remote-error"]').text()).toBe(
      'Port 51837 is in use. Choose another port.',
    )
    await wrapper.find('input[inputmode="numeric"]').setValue('80')
    await wrapper.find('form').trigger('submit')
    expect(wrapper.text()).toContain('Choose a port from 1024 to 65535.')
    await wrapper.find('input[inputmode="numeric"]').setValue('52000')
    await wrapper.find('form').trigger('submit')
    await flushPromises()
    expect(wrapper.find('[data-testid="remote-error"]').exists()).toBe(false)
    expect(wrapper.find('[data-testid="remote-url"]').text()).toBe('http://192.168.1.20:52000/')
  })

  it('forgets one device, and all of them only after confirming', async () => {
    const { wrapper, devices } = await card()
    const rows = () =>
      wrapper
        .findAll('[data-testid="remote-device"]')
        .map((row) => row.find('.settings-row__title').text())
    expect(rows()).toEqual(['Lydia’s phone', 'Stage tablet'])
    await wrapper.findAll('[data-testid="remote-device"]')[0]!.find('button').trigger('click')
    await flushPromises()
    expect(rows()).toEqual(['Stage tablet'])
    expect(devices().map((device) => device.name)).toEqual(['Stage tablet'])
  })

  it('asks before forgetting every device', async () => {
    const { wrapper, devices } = await card()
    await button(wrapper, 'Forget all').trigger('click')
    await flushPromises()
    dialogButton('Cancel').click()
    await flushPromises()
    expect(devices()).toHaveLength(2)
    await button(wrapper, 'Forget all').trigger('click')
    await flushPromises()
    dialogButton('Forget all').click()
    await flushPromises()
    expect(devices()).toEqual([])
    expect(wrapper.text()).toContain('No device is paired.')
  })

  it('shows a new API key once, lists it, and revokes it after confirming', async () => {
    const { wrapper, keys } = await card()
    await wrapper.find('.remote-keys__new input').setValue('Button box')
    await wrapper.find('.remote-keys__new').trigger('submit')
    await flushPromises()
    const created = wrapper.find('[data-testid="created-key"]')
    expect((created.find('input').element as HTMLInputElement).value).toBe('q8X-secret-key')
    expect(created.text()).toContain('You will not see this key again.')
    expect(wrapper.find('[data-testid="remote-api-key"]').text()).toContain('never used')

    await button(wrapper, 'Done').trigger('click')
    expect(wrapper.text()).not.toContain('q8X-secret-key')
    await wrapper.find('[data-testid="remote-api-key"] button').trigger('click')
    await flushPromises()
    dialogButton('Revoke').click()
    await flushPromises()
    expect(keys()).toEqual([])
    expect(wrapper.find('[data-testid="remote-api-key"]').exists()).toBe(false)
  })
})
