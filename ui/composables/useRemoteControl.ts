import { onScopeDispose, watch } from 'vue'
import { REMOTE_DEVICES_CHANGED_EVENT } from '@/services/remoteControl.service'
import { isDesktopShell, listenQuietly } from '@/stores/presenterHost'
import { useRemoteControlStore } from '@/stores/remoteControl.store'

/**
 * Phones and control clients follow and steer the operator's presentation while remote control
 * is on. The link and the running order's store load only then, so a start without remotes
 * stays as small as before. Call once, from the main window's shell.
 */
export function useRemoteControl(): void {
  if (!isDesktopShell) return
  const remote = useRemoteControlStore()
  let link: Promise<(() => void) | null> | null = null

  function start(): void {
    link ??= import('./remoteLink')
      .then(({ linkRemotes }) => linkRemotes())
      .catch((error: unknown) => {
        console.error('[Kovalin Error]', error, 'linking the presentation to remotes')
        return null
      })
  }

  function stop(): void {
    void link?.then((unlink) => unlink?.())
    link = null
  }

  watch(
    () => remote.enabled,
    (on) => (on ? start() : stop()),
  )
  // A pairing also uses up the pairing code: the settings read both again.
  const stopListening = listenQuietly(REMOTE_DEVICES_CHANGED_EVENT, () => void remote.load())
  onScopeDispose(() => {
    stopListening()
    stop()
  })
  void remote.load()
}
