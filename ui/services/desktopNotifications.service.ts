import { invoke, isDesktopShell, listen, type UnlistenFn } from '@/shell'

/** The host's event when the user clicks one of Kovalin's desktop notifications. */
export const NOTIFICATION_CLICKED_EVENT = 'kovalin:notification-clicked'

/** Desktop notifications exist only in the desktop shell. */
export const canNotify = () => isDesktopShell

/** Shows a desktop notification; a later one with the same id replaces it. */
export function showDesktopNotification(id: string, title: string, body: string): Promise<null> {
  return invoke('show_notification', { id, title, body })
}

/** Calls `handler` with the id of each notification the user clicks. */
export function onNotificationClicked(handler: (id: string) => void): UnlistenFn {
  return listen<{ id?: unknown }>(NOTIFICATION_CLICKED_EVENT, (payload) => {
    if (typeof payload?.id === 'string') handler(payload.id)
  })
}
