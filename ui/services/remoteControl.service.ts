/**
 * The host's local network server for phones, stage pages and show-control software: its
 * settings, the paired devices and API keys, and the live status the page hands to it.
 */
import {
  invoke,
  type RemoteApiKey,
  type RemoteCommandAnswer,
  type RemoteControlState,
  type RemoteDevice,
} from '@/shell'
import type { LiveStatus } from '@/utils/liveStatus'

/** The host hands a phone's or a control client's action to the main window with this event. */
export const REMOTE_COMMAND_EVENT = 'kovalin:remote-command'
/** A device paired or was forgotten. */
export const REMOTE_DEVICES_CHANGED_EVENT = 'kovalin:remote-devices-changed'

export const getRemoteControl = (): Promise<RemoteControlState> => invoke('get_remote_control')

/** Applies the switch and the port, then answers the state the host is in afterwards. */
export const setRemoteControl = (enabled: boolean, port: number): Promise<RemoteControlState> =>
  invoke('set_remote_control', { enabled, port })

export const listRemoteDevices = (): Promise<RemoteDevice[]> => invoke('list_remote_devices')

export const forgetRemoteDevice = (id: string) => invoke('forget_remote_device', { id })

export const forgetAllRemoteDevices = () => invoke('forget_all_remote_devices')

export const createRemoteApiKey = (name: string) => invoke('create_remote_api_key', { name })

export const listRemoteApiKeys = (): Promise<RemoteApiKey[]> => invoke('list_remote_api_keys')

export const revokeRemoteApiKey = (id: string) => invoke('revoke_remote_api_key', { id })

export const publishRemoteStatus = (status: LiveStatus) =>
  invoke('publish_remote_status', { status })

export const answerRemoteCommand = (answer: RemoteCommandAnswer) =>
  invoke('answer_remote_command', answer)
