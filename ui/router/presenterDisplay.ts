import displayWindow from '@/shell/displayWindow.json'

/** The routes the display windows open at, shared with the host; they never touch the session. */
export const PRESENTER_DISPLAY_PATH = displayWindow.route
export const STAGE_DISPLAY_PATH = displayWindow.stage.route

const DISPLAY_PATHS: readonly string[] = [PRESENTER_DISPLAY_PATH, STAGE_DISPLAY_PATH]

/**
 * Whether an address names a display window, the audience's or the stage's: its route path,
 * with or without the leading "#", a trailing slash or a query. Deciding from the address
 * alone works before the router has settled, so every part of the document gets the same answer.
 */
export function isPresenterDisplayLocation(location: string): boolean {
  const path = location.replace(/^#/, '').split(/[?#]/, 1)[0] ?? ''
  return DISPLAY_PATHS.includes(path.replace(/\/$/, ''))
}
