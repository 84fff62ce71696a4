import { onBeforeUnmount, ref } from 'vue'
import { useKToast } from '@/composables/useKToast'
import { bookCatalog, getVerse } from '@/services/bible.service'
import { useBiblePreferencesStore } from '@/stores/biblePreferences.store'
import { useNotationsStore } from '@/stores/notations.store'
import { createLatestRequest } from '@/utils/latestRequest'
import { MAX_ELEMENTS } from '@/utils/notationDeck'
import type { NotationElement } from '@/utils/notationSlide'
import { VERSE_FORMAT_MESSAGE, parseVerseInput, verseLabel } from '@/utils/notationVerse'

const isCancellation = (failure: unknown) =>
  failure instanceof DOMException && failure.name === 'AbortError'

/**
 * The editor's verse form: one request at a time, and the answer goes into the slide that
 * asked for it even when another slide is current by the time it arrives.
 */
export function useVerseInsert(onInserted: (element: NotationElement) => void) {
  const notations = useNotationsStore()
  const preferences = useBiblePreferencesStore()
  const toast = useKToast()
  const text = ref('')
  const error = ref('')
  const busy = ref(false)
  const latest = createLatestRequest()

  async function insert(): Promise<void> {
    error.value = ''
    const wanted = parseVerseInput(text.value, bookCatalog)
    if (!wanted) {
      error.value = VERSE_FORMAT_MESSAGE
      return
    }
    const deck = notations.currentDeck
    const slide = notations.currentSlide
    if (!deck || !slide) return
    if (slide.elements.length >= MAX_ELEMENTS) {
      error.value = `This slide is full (max ${MAX_ELEMENTS} elements). Add a new slide first.`
      return
    }
    const ticket = latest.start()
    const translation = preferences.translationApiCode(preferences.effectivePresenterTranslationId)
    busy.value = true
    try {
      const verse = await getVerse(
        wanted.book.shortName,
        wanted.chapter,
        wanted.verse,
        translation,
        ticket.signal,
      )
      if (!ticket.isCurrent()) return
      const reference = verseLabel(wanted)
      const element = notations.addVerseElement(
        { reference, text: verse.text, translation },
        { deckId: deck.id, slideId: slide.verseRef },
      )
      if (!element) {
        error.value = `Slide is full (max ${MAX_ELEMENTS} elements).`
        return
      }
      text.value = ''
      onInserted(element)
      toast.success('Verse inserted', reference)
    } catch (failure) {
      if (isCancellation(failure) || !ticket.isCurrent()) return
      error.value =
        failure instanceof Error && failure.message ? failure.message : 'Could not load that verse'
    } finally {
      if (ticket.isCurrent()) busy.value = false
    }
  }

  onBeforeUnmount(() => latest.cancel())

  return { text, error, busy, insert }
}
