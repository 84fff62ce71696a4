import { defineStore } from 'pinia'
import { computed, ref, shallowRef } from 'vue'
import {
  createRemoteApiKey,
  forgetAllRemoteDevices,
  forgetRemoteDevice,
  getRemoteControl,
  listRemoteApiKeys,
  listRemoteDevices,
  revokeRemoteApiKey,
  setRemoteControl,
} from '@/services/remoteControl.service'
import type { RemoteApiKey, RemoteControlState, RemoteDevice } from '@/shell'

// The host's own text says what went wrong (a port in use, a name missing).
const failureText = (error: unknown, fallback: string): string =>
  error instanceof Error && error.message ? error.message : fallback

/** A key just created: the one time its secret is shown. */
export interface CreatedApiKey {
  name: string
  key: string
}

/**
 * Remote control from phones and show-control software: the host's server settings, the devices
 * paired with it and the API keys it accepts. The host keeps all of it; this is its last answer.
 */
export const useRemoteControlStore = defineStore('remoteControl', () => {
  const state = shallowRef<RemoteControlState | null>(null)
  const devices = shallowRef<RemoteDevice[]>([])
  const apiKeys = shallowRef<RemoteApiKey[]>([])
  const createdKey = shallowRef<CreatedApiKey | null>(null)
  /** The last failure, as the operator reads it; null after an action succeeds. */
  const failure = ref<string | null>(null)
  const busy = ref(false)

  const enabled = computed(() => state.value?.enabled === true)

  /** Runs one host call; answers whether it succeeded, keeping the failure's text. */
  async function attempt(work: () => Promise<void>, fallback: string): Promise<boolean> {
    busy.value = true
    failure.value = null
    try {
      await work()
      return true
    } catch (error) {
      failure.value = failureText(error, fallback)
      return false
    } finally {
      busy.value = false
    }
  }

  async function load(): Promise<void> {
    const loaded = await attempt(async () => {
      const [settings, paired, keys] = await Promise.all([
        getRemoteControl(),
        listRemoteDevices(),
        listRemoteApiKeys(),
      ])
      state.value = settings
      devices.value = paired
      apiKeys.value = keys
    }, 'The remote control settings could not be read.')
    if (!loaded) state.value = null
  }

  /** Asks the host again, for a pairing code that has run out. */
  const refreshState = () =>
    attempt(async () => {
      state.value = await getRemoteControl()
    }, 'The remote control settings could not be read.')

  const apply = (on: boolean, port: number) =>
    attempt(
      async () => {
        state.value = await setRemoteControl(on, port)
      },
      on ? 'Remote control could not be turned on.' : 'Remote control could not be turned off.',
    )

  const setEnabled = (on: boolean) => apply(on, state.value?.port ?? 0)
  const setPort = (port: number) => apply(enabled.value, port)

  const forgetDevice = (id: string) =>
    attempt(async () => {
      await forgetRemoteDevice(id)
      devices.value = devices.value.filter((device) => device.id !== id)
    }, 'The device could not be forgotten.')

  const forgetAllDevices = () =>
    attempt(async () => {
      await forgetAllRemoteDevices()
      devices.value = []
    }, 'The devices could not be forgotten.')

  const createApiKey = (name: string) =>
    attempt(async () => {
      const created = await createRemoteApiKey(name)
      createdKey.value = { name: created.name, key: created.key }
      apiKeys.value = await listRemoteApiKeys()
    }, 'The key could not be created.')

  function dismissCreatedKey(): void {
    createdKey.value = null
  }

  const revokeApiKey = (id: string) =>
    attempt(async () => {
      await revokeRemoteApiKey(id)
      apiKeys.value = apiKeys.value.filter((key) => key.id !== id)
    }, 'The key could not be revoked.')

  return {
    state,
    devices,
    apiKeys,
    createdKey,
    failure,
    busy,
    enabled,
    load,
    refreshState,
    setEnabled,
    setPort,
    forgetDevice,
    forgetAllDevices,
    createApiKey,
    dismissCreatedKey,
    revokeApiKey,
  }
})
