import { ref, watch } from 'vue'
import { useKToast } from '@/composables/useKToast'
import { useLanguageSongsStore } from '@/stores/languageSongs.store'
import { usePresenterStore } from '@/stores/presenter.store'
import { SONGS_NOT_STORED_MESSAGE, useSongsStore, type Song } from '@/stores/songs.store'
import {
  isLanguageSong,
  presentsSong,
  readSongForm,
  songSlides,
  type SongForm,
} from '@/utils/songEditor'

/** The operator's song library: presenting, saving and deleting songs. */
export function usePresenterSongs() {
  const presenter = usePresenterStore()
  const songs = useSongsStore()
  const languageSongs = useLanguageSongsStore()
  const toast = useKToast()
  const loadingSongId = ref<string | null>(null)

  watch(
    () => songs.loadFailure,
    (failure) => {
      if (failure) toast.error('Could not load your songs', failure)
    },
    { immediate: true },
  )

  async function sectionsOf(song: Song): Promise<Song | null> {
    if (song.sections.length > 0 || !isLanguageSong(song)) return song
    loadingSongId.value = song.id
    try {
      return { ...song, sections: await languageSongs.loadSongById(song.id) }
    } catch {
      toast.error('Could not load song', 'Check your connection and try again.')
      return null
    } finally {
      if (loadingSongId.value === song.id) loadingSongId.value = null
    }
  }

  async function presentSong(chosen: Song): Promise<void> {
    const isLatestChoice = presenter.startChoice()
    const song = await sectionsOf(chosen)
    // A song that comes after the operator chose something else never reaches the screen.
    if (song === null || !isLatestChoice()) return
    if (song.sections.length === 0) {
      toast.error('No content', 'This song has no slides.')
      return
    }
    presenter.loadSlides(songSlides(song))
    toast.success('Song loaded', `${song.title} ready to present`)
  }

  /** The live song follows its edit, on the same position and without leaving a blank. */
  function refreshLiveSong(song: Song, index: number): void {
    const slides = songSlides(song)
    presenter.loadSlides(slides, null, Math.min(index, slides.length - 1), { keepBlanked: true })
  }

  /** Saves the editor's form; true when the editor may close. */
  async function saveSong(editingId: string | null, form: SongForm): Promise<boolean> {
    const reading = readSongForm(form)
    if (reading === null) return false
    if ('problem' in reading) {
      toast.error(reading.problem.title, reading.problem.message)
      return false
    }
    const index = presenter.session.currentIndex
    const wasLive = editingId !== null && presentsSong(presenter.session.slides, editingId)
    const result = await (editingId === null
      ? songs.addSong(reading.draft)
      : songs.updateSong(editingId, reading.draft))
    if (result.outcome === 'updated' && wasLive && result.song) {
      refreshLiveSong(result.song, index)
    }
    const title = reading.draft.title
    if (result.outcome === 'updated') toast.success('Song saved', `${title} has been updated.`)
    if (result.outcome === 'added') {
      toast.success('Song saved', `${title} has been added to the library.`)
    }
    if (!result.stored) toast.warning('Song not stored', SONGS_NOT_STORED_MESSAGE)
    return true
  }

  async function deleteSong(id: string): Promise<void> {
    const stored = await songs.removeSong(id)
    toast.success('Song deleted')
    if (!stored) toast.warning('Song not stored', SONGS_NOT_STORED_MESSAGE)
  }

  return { loadingSongId, presentSong, saveSong, deleteSong }
}
