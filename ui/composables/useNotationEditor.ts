import { ref, watch } from 'vue'
import { useKToast } from '@/composables/useKToast'
import type { Note } from '@/services/notes.service'
import { useNotationsStore } from '@/stores/notations.store'
import { keepPicture } from '@/services/media.service'
import { importProblem, stageImageDataUrl } from '@/utils/backgroundImage'
import { MAX_ELEMENTS, MAX_SLIDES } from '@/utils/notationDeck'
import type { NotationElement } from '@/utils/notationSlide'

export const SLIDE_LIMIT_TEXT = `A deck can hold at most ${MAX_SLIDES} slides.`
export const ELEMENT_LIMIT_TEXT = `A slide can hold at most ${MAX_ELEMENTS} elements.`
export const DECK_NOT_SAVED_TITLE = 'Deck not saved on this device'
export const DECK_NOT_SAVED_TEXT =
  'Local storage is full. Your changes stay open here; remove an image background or a deck to save again.'

/**
 * The notation editor's actions with their toasts: limits, undo after deletes, background
 * import, and a warning whenever the decks could not be written to this device.
 */
export function useNotationEditor() {
  const notations = useNotationsStore()
  const toast = useKToast()
  const selectedElementId = ref<string | null>(null)

  // A new current slide starts with its first block selected.
  watch(
    () => notations.currentSlide?.verseRef,
    () => (selectedElementId.value = notations.currentSlide?.elements[0]?.id ?? null),
    { immediate: true },
  )

  watch(
    () => notations.lastSaveSucceeded,
    (saved) => {
      if (!saved) toast.warning(DECK_NOT_SAVED_TITLE, DECK_NOT_SAVED_TEXT)
    },
  )

  const deckFull = () => (notations.currentDeck?.slides.length ?? 0) >= MAX_SLIDES

  function refuseAtSlideLimit(): boolean {
    if (!deckFull()) return false
    toast.error('Slide limit reached', SLIDE_LIMIT_TEXT)
    return true
  }

  function addSlide(): void {
    if (refuseAtSlideLimit()) return
    const slide = notations.addSlide()
    selectedElementId.value = null
    toast.success('Slide added', slide.title)
  }

  function duplicateSlide(id: string): void {
    if (refuseAtSlideLimit()) return
    const copy = notations.duplicateSlide(id)
    if (copy) toast.success('Slide duplicated', copy.title)
  }

  function moveSlide(id: string, where: 'top' | 'bottom'): void {
    const last = (notations.currentDeck?.slides.length ?? 1) - 1
    if (notations.moveSlide(id, where === 'top' ? 0 : last)) {
      toast.success('Slide moved', where === 'top' ? 'Moved to top' : 'Moved to bottom')
    }
  }

  function removeSlide(id: string): void {
    const deck = notations.currentDeck
    const index = deck?.slides.findIndex((slide) => slide.verseRef === id) ?? -1
    const slide = deck?.slides[index]
    if (!deck || !slide || !notations.removeSlide(id)) return
    selectedElementId.value = notations.currentSlide?.elements[0]?.id ?? null
    toast.success('Slide deleted', slide.title, {
      label: 'Undo',
      run: () => notations.restoreSlide(deck.id, slide, index),
    })
  }

  function added(element: NotationElement | null): boolean {
    if (!element) {
      toast.error('Element limit reached', ELEMENT_LIMIT_TEXT)
      return false
    }
    selectedElementId.value = element.id
    return true
  }

  const addText = (text?: string): boolean => added(notations.addTextElement(text))

  const addNoteToSlide = (note: Note): boolean => addText(`${note.verseRef}\n${note.content}`)

  function duplicateElement(): void {
    const slide = notations.currentSlide
    if (slide && selectedElementId.value) {
      added(notations.duplicateElement(slide.verseRef, selectedElementId.value))
    }
  }

  function removeElement(): void {
    const deck = notations.currentDeck
    const slide = notations.currentSlide
    const index = slide?.elements.findIndex((item) => item.id === selectedElementId.value) ?? -1
    const element = slide?.elements[index]
    if (!deck || !slide || !element) return
    notations.removeElement(slide.verseRef, element.id)
    selectedElementId.value = notations.currentSlide?.elements[0]?.id ?? null
    const target = { deckId: deck.id, slideId: slide.verseRef }
    toast.success('Element deleted', undefined, {
      label: 'Undo',
      run: () => {
        if (notations.restoreElement(target, element, index)) selectedElementId.value = element.id
      },
    })
  }

  async function importBackground(file: File): Promise<void> {
    const slide = notations.currentSlide
    const problem = importProblem(file)
    if (!slide || problem) {
      if (problem) toast.error('Background not imported', problem)
      return
    }
    let value: string
    try {
      value = await keepPicture(await stageImageDataUrl(file))
    } catch {
      toast.error('Background not imported', 'Could not import image')
      return
    }
    notations.updateSlide(slide.verseRef, {
      background: { type: 'image', value, textTone: 'light' },
    })
    toast.success('Background imported', file.name)
  }

  return {
    selectedElementId,
    addSlide,
    duplicateSlide,
    moveSlide,
    removeSlide,
    addText,
    addNoteToSlide,
    duplicateElement,
    removeElement,
    importBackground,
  }
}
