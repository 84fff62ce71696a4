import { onBeforeUnmount, onMounted } from 'vue'
import { useDisplayMonitors } from '@/composables/useDisplayMonitors'
import { useKToast } from '@/composables/useKToast'
import { useNotationsStore } from '@/stores/notations.store'
import { usePresenterStore } from '@/stores/presenter.store'
import { isDesktopShell } from '@/stores/presenterHost'
import { presenterKeyAction } from '@/utils/presenterKeys'

/**
 * The notation editor's way to the congregation: Load hands the deck to the presenter,
 * Present also opens the display window (or, failing that, the in-window overlay), whose
 * keys work only while it is open; leaving the screen closes it.
 */
export function useNotationPresentation() {
  const notations = useNotationsStore()
  const presenter = usePresenterStore()
  const toast = useKToast()
  const displays = useDisplayMonitors()

  const startIndex = () => Math.max(0, notations.currentSlideIndex)

  function loadIntoPresenter(): void {
    const slides = notations.slidesForPresenter()
    if (slides.length === 0) return
    presenter.loadSlides(slides, null, startIndex())
    toast.success('Notations loaded', `${slides.length} slides ready to present`)
  }

  async function present(): Promise<void> {
    const slides = notations.slidesForNotationPresentation()
    if (slides.length === 0) return
    presenter.loadSlides(slides, null, startIndex(), { clearOnDisplayClose: true })
    if (isDesktopShell) {
      const index = displays.selectedMonitorIndex.value
      try {
        await presenter.openDisplayWindow(index)
        toast.success('Display opened', displays.monitors.value[index]?.name)
        return
      } catch {
        toast.warning('Display unavailable', 'Showing the notations on this screen.')
      }
    }
    presenter.openOverlay()
  }

  async function closePresentation(): Promise<void> {
    await presenter.closeDisplayWindow().catch((failure: unknown) => {
      console.error('[Kovalin Error]', failure, 'closing the notation display')
    })
    if (document.fullscreenElement) await document.exitFullscreen().catch(() => undefined)
  }

  function onKeydown(event: KeyboardEvent): void {
    if (!presenter.session.overlayOpen || event.defaultPrevented) return
    const action = presenterKeyAction(event.key)
    if (action === null) return
    event.preventDefault()
    if (action === 'next') presenter.next()
    else if (action === 'prev') presenter.prev()
    else if (action === 'blank') presenter.toggleBlank()
    else void closePresentation()
  }

  onMounted(() => window.addEventListener('keydown', onKeydown))
  onBeforeUnmount(() => {
    window.removeEventListener('keydown', onKeydown)
    if (presenter.session.overlayOpen) void closePresentation()
  })

  return { ...displays, loadIntoPresenter, present, closePresentation }
}
