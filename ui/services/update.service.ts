import { Channel, invoke } from '@/shell'
import type { UpdateCheck, UpdateInstallEvent, UpdateInstallResult } from '@/shell'

/** Native application updates: only meaningful inside the desktop shell. */
export const updateService = {
  check(): Promise<UpdateCheck> {
    return invoke('check_app_update')
  },

  /** Downloads and installs the newest version, reporting progress events as they arrive. */
  async install(onEvent: (event: UpdateInstallEvent) => void): Promise<UpdateInstallResult> {
    const channel = new Channel<UpdateInstallEvent>(onEvent)
    try {
      return await invoke('install_app_update', { onEvent: channel })
    } finally {
      channel.close()
    }
  },
}
