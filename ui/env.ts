import { isDesktopShell } from './shell'

export { isDesktopShell }

function platformText(): string {
  if (typeof navigator === 'undefined') return ''
  return navigator.platform || navigator.userAgent || ''
}

const platform = platformText()

export const isMac: boolean = /mac|iphone|ipad|ipod/i.test(platform)
export const isWindows: boolean = /win/i.test(platform)
export const modifierKeyLabel: string = isMac ? '⌘' : 'Ctrl'

/** True only when the platform positively reports no network; an unknown state counts as online. */
export function isOffline(): boolean {
  return typeof navigator !== 'undefined' && navigator.onLine === false
}
