import { ref } from 'vue'
import { useKToast } from '@/composables/useKToast'
import { useSongsStore } from '@/stores/songs.store'
import { errorText } from '@/utils/songImport/importRun'
import type { ImportProgress, ImportReport } from '@/utils/songImport/importRun'

export type SongImportState =
  | { phase: 'choose' }
  | { phase: 'reading' }
  | { phase: 'running'; progress: ImportProgress }
  | { phase: 'done'; report: ImportReport }

/** A frame for the page to paint the progress before the next slice of files. */
const nextFrame = (): Promise<void> =>
  new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)))

/** The song library's import dialog: choosing files, the run's progress and its report. */
export function useSongImport() {
  const songs = useSongsStore()
  const toast = useKToast()
  const open = ref(false)
  const state = ref<SongImportState>({ phase: 'choose' })

  function start(): void {
    state.value = { phase: 'choose' }
    open.value = true
  }

  async function choose(folder: boolean): Promise<void> {
    state.value = { phase: 'choose' }
    state.value = { phase: 'reading' }
    const chosen = await songs.library.chooseFiles(folder).catch((error: unknown) => {
      toast.error('Could not read the files', errorText(error))
      return { files: [], cancelled: true }
    })
    if (chosen.cancelled) {
      state.value = { phase: 'choose' }
      return
    }
    const report = await songs.importSongFiles(chosen.files, {
      progress: (progress) => (state.value = { phase: 'running', progress }),
      pause: nextFrame,
    })
    state.value = { phase: 'done', report }
  }

  function close(): void {
    open.value = false
  }

  return { open, state, start, choose, close }
}
