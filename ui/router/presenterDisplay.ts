import displayWindow from '@/shell/displayWindow.json'

/** The route the display window opens at, shared with the host; it never touches the session. */
export const PRESENTER_DISPLAY_PATH = displayWindow.route

/**
 * Whether an address names the display window: its route path, with or without the
 * leading "#", a trailing slash or a query. Deciding from the address alone works before
 * the router has settled, so every part of the document gets the same answer.
 */
export function isPresenterDisplayLocation(location: string): boolean {
  const path = location.replace(/^#/, '').split(/[?#]/, 1)[0] ?? ''
  return path === PRESENTER_DISPLAY_PATH || path === `${PRESENTER_DISPLAY_PATH}/`
}
