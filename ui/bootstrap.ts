import { nextTick } from 'vue'
import type { Router } from 'vue-router'
import { isDesktopShell, isMac, isWindows } from './env'
import { isPresenterDisplayLocation } from './router/presenterDisplay'
import type { CollaborationHub } from './services/collaborationHub'
import { markFirstScreen } from './shell'
import type { VersePush } from './stores/presenter.store'

const WINDOWS_DESKTOP_BACKDROP = 'rgb(2, 6, 23)'

export interface RootEnvironment {
  isDesktopShell: boolean
  isMac: boolean
  isWindows: boolean
  hash: string
}

/** Marks the root element with what the document runs on; fixed for its whole life. */
export function applyRootMarkers(
  root: HTMLElement,
  mountElement: HTMLElement | null,
  environment: RootEnvironment,
): void {
  root.classList.toggle('is-desktop', environment.isDesktopShell)
  root.classList.toggle('is-mac', environment.isMac)
  root.classList.toggle('is-windows', environment.isWindows)
  root.classList.toggle('is-presenter-display', isPresenterDisplayLocation(environment.hash))
  if (environment.isDesktopShell && environment.isWindows && mountElement) {
    mountElement.style.background = WINDOWS_DESKTOP_BACKDROP
  }
}

export function applyDocumentRootMarkers(): void {
  applyRootMarkers(document.documentElement, document.getElementById('app'), {
    isDesktopShell,
    isMac,
    isWindows,
    hash: window.location.hash,
  })
}

/** Logs errors that escape a screen, store call or handler; the UI keeps running. */
export function reportUncaughtError(error: unknown, _instance: unknown, where: string): void {
  console.error('[Kovalin Error]', error, where)
}

/** Async work started outside Vue's reach (timers, window events) is reported the same way. */
export function reportUnhandledRejections(target: Window): void {
  target.addEventListener('unhandledrejection', (event) => {
    event.preventDefault()
    console.error('[Kovalin Error]', event.reason, 'unhandled promise rejection')
  })
}

/**
 * Sends the operator's live verse to this window's hub client. The display window only
 * mirrors the operator: it never pushes, so it never opens a hub connection at all.
 */
export function linkPresenterToHub(
  presenter: { setVersePush(push: VersePush | null): void },
  hub: Pick<CollaborationHub, 'pushPresenterVerse'>,
  hash: string,
): void {
  if (!isPresenterDisplayLocation(hash)) presenter.setVersePush(hub.pushPresenterVerse)
}

/**
 * Start-up is measured to the first screen: once the first route's view is mounted, the next
 * animation frame marks it for the host, which listens only while it measures its start-up.
 */
export async function markFirstScreenWhenShown(router: Pick<Router, 'isReady'>): Promise<void> {
  try {
    await router.isReady()
  } catch {
    return // a failed first navigation is the router's to report
  }
  await nextTick()
  await new Promise((frame) => requestAnimationFrame(frame))
  markFirstScreen()
}
