import { onBeforeUnmount, onMounted } from 'vue'
import { useRouter } from 'vue-router'
import { useUiStore } from '@/stores/ui.store'
import { isTextEntryElement, shortcutFor, type ShortcutAction } from '@/utils/shortcuts'

/** Installs the shell's keyboard shortcuts on the window while the calling component lives. */
export function useGlobalShortcuts(): void {
  const ui = useUiStore()
  const router = useRouter()

  function run(action: ShortcutAction): void {
    switch (action.kind) {
      case 'open-palette':
        ui.openCommandPalette()
        return
      case 'toggle-sidebar':
        ui.toggleSidebar()
        return
      case 'close-palette':
        ui.closeCommandPalette()
        return
      case 'navigate':
        void router.push({ name: action.route })
    }
  }

  function onKeydown(event: KeyboardEvent): void {
    const action = shortcutFor({
      key: event.key,
      ctrlKey: event.ctrlKey,
      metaKey: event.metaKey,
      altKey: event.altKey,
      typingInField: isTextEntryElement(event.target),
    })
    if (action === null) return
    // Escape belongs to whatever has focus unless the palette is there to close.
    if (action.kind === 'close-palette' && !ui.commandPaletteOpen) return
    event.preventDefault()
    run(action)
  }

  onMounted(() => window.addEventListener('keydown', onKeydown))
  onBeforeUnmount(() => window.removeEventListener('keydown', onKeydown))
}
