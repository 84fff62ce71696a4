/** The stage screen at /stage, the phone remote everywhere else the server sends this page. */
export const pageMode = (path: string): 'remote' | 'stage' =>
  path.replace(/\/+$/, '') === '/stage' ? 'stage' : 'remote'

/** The page has no settings of its own: it takes the device's light or dark theme, and follows it. */
export function followSystemTheme(root: HTMLElement, dark: MediaQueryList): void {
  const apply = () => root.classList.toggle('dark', dark.matches)
  apply()
  dark.addEventListener('change', apply)
}
