import { ref } from 'vue'
import { useKToast } from '@/composables/useKToast'
import { useSongsStore, type Song } from '@/stores/songs.store'
import { errorText } from '@/utils/songImport/importRun'
import { openLyricsFiles } from '@/utils/songExport'

/** Songs leaving as OpenLyrics files: one song, or the whole library into a folder or a zip. */
export function useSongExport() {
  const songs = useSongsStore()
  const toast = useKToast()
  const libraryOpen = ref(false)
  const saving = ref(false)

  async function save(chosen: readonly Song[], asZip: boolean): Promise<void> {
    saving.value = true
    try {
      const place = await songs.library.exportFiles(openLyricsFiles(chosen), asZip)
      if (place === null) return
      const what = chosen.length === 1 ? chosen[0]!.title : `${chosen.length} songs`
      toast.success('Songs exported', `${what} saved to ${place}`)
      libraryOpen.value = false
    } catch (error) {
      toast.error('Could not export songs', errorText(error))
    } finally {
      saving.value = false
    }
  }

  /** One song goes at once; the library asks first whether to make a zip. */
  function exportSongs(song: Song | null): void {
    if (song) void save([song], false)
    else libraryOpen.value = true
  }

  /** Songs of the library that hold lyrics: pack songs not yet fetched have none to export. */
  const exportableSongs = () => songs.allSongs.filter((song) => song.sections.length > 0)

  function exportLibrary(asZip: boolean): Promise<void> {
    return save(exportableSongs(), asZip)
  }

  return { libraryOpen, saving, exportSongs, exportLibrary, exportableSongs }
}
