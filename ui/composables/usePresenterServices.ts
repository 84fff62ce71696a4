import { computed } from 'vue'
import { useKToast } from '@/composables/useKToast'
import { useLanguageSongsStore } from '@/stores/languageSongs.store'
import { useNotationsStore, type NotationDeck } from '@/stores/notations.store'
import { useServicesStore, type NewServiceItem } from '@/stores/services.store'
import { useSongsStore, type Song } from '@/stores/songs.store'
import { failureText } from '@/utils/actionFailure'
import { isLanguageSong } from '@/utils/songEditor'
import { copySlide } from '@/utils/notationDeck'
import { isOrphaned, newServiceTitle, passageTitle } from '@/utils/serviceOrder'
import type { ScriptureContent, ServiceItem } from '@/utils/serviceRecords'

/**
 * The operator's running orders: adding from the library panels, going live, and the toasts
 * that tell how each action went. Store failures arrive already worded.
 */
export function usePresenterServices() {
  const services = useServicesStore()
  const songs = useSongsStore()
  const languageSongs = useLanguageSongsStore()
  const notations = useNotationsStore()
  const toast = useKToast()

  const library = computed(() => ({
    songIds: new Set(songs.allSongs.map((song) => song.id)),
    deckIds: new Set(notations.decks.map((deck) => deck.id)),
  }))

  const orphaned = (item: ServiceItem) => isOrphaned(item, library.value)

  /** Runs a store action; a failure becomes a toast. True when it succeeded. */
  async function attempt(title: string, action: () => Promise<void>): Promise<boolean> {
    try {
      await action()
      return true
    } catch (error) {
      toast.error(title, failureText(error) ?? 'Something went wrong. Try again.')
      return false
    }
  }

  /** Adds to the open service, or to a new one named for the coming Sunday. */
  async function add(item: NewServiceItem): Promise<void> {
    const added = await attempt('Could not add to the service', async () => {
      if (services.current === null) await services.create(newServiceTitle(new Date()))
      await services.addItem(item)
    })
    if (added)
      toast.success('Added to service', `${item.title} added to ${services.current?.title}`)
  }

  function addPassage(content: ScriptureContent): Promise<void> {
    return add({ kind: 'scripture', title: passageTitle(content), content })
  }

  async function songWithSections(song: Song): Promise<Song | null> {
    if (song.sections.length > 0 || !isLanguageSong(song)) return song
    try {
      return { ...song, sections: await languageSongs.loadSongById(song.id) }
    } catch {
      toast.error('Could not load song', 'Check your connection and try again.')
      return null
    }
  }

  async function addSong(chosen: Song): Promise<void> {
    const song = await songWithSections(chosen)
    if (song === null) return
    if (song.sections.length === 0) {
      toast.error('No content', 'This song has no slides.')
      return
    }
    const sections = song.sections.map((section) => ({ ...section }))
    const sung = song.order ?? sections.map((_, index) => index)
    const order = sung.map((index) => sections[index]!.label)
    await add({
      kind: 'song',
      title: song.title,
      content: { songId: song.id, title: song.title, sections, order },
    })
  }

  function addDeck(deck: NotationDeck): Promise<void> {
    const slides = deck.slides.map(copySlide)
    return add({
      kind: 'deck',
      title: deck.title,
      content: { deckId: deck.id, title: deck.title, slides },
    })
  }

  function addText(heading: string, body: string): Promise<void> {
    return add({
      kind: 'text',
      title: heading.trim() || 'Announcement',
      content: { heading, body },
    })
  }

  function addBlank(): Promise<void> {
    return add({ kind: 'blank', title: 'Blank', content: { logo: false } })
  }

  async function goLive(itemId: string, slideInItem = 0): Promise<void> {
    let unavailable: string[] = []
    const went = await attempt('Could not present this item', async () => {
      unavailable = await services.goLive(itemId, slideInItem)
    })
    if (went && unavailable.length > 0) {
      toast.warning(
        'Some passages could not be loaded',
        `${unavailable.join(', ')} show no slides.`,
      )
    }
  }

  return { services, orphaned, attempt, addPassage, addSong, addDeck, addText, addBlank, goLive }
}
