import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { readStorageJson, writeStorageJson } from '@/storage'
import { copyOfDefaultBackground } from '@/utils/notationBackground'
import {
  MAX_ELEMENTS,
  MAX_SLIDES,
  UNTITLED_DECK,
  capText,
  copyDeck,
  copySlide,
  decksWithout,
  duplicateOfElement,
  duplicateOfSlide,
  newBlankSlide,
  newDeck,
  newTextBlock,
  newVerseBlock,
  readDecks,
  slidesWithInserted,
  slidesWithMoved,
  slidesWithReplaced,
  slidesWithout,
  withElementAt,
  withElementChanges,
  withoutElement,
  withSlideChanges,
  type ElementChanges,
  type NotationDeck,
  type SlideChanges,
  type VerseInsert,
} from '@/utils/notationDeck'
import type { NotationElement, NotationSlide } from '@/utils/notationSlide'

export type { ElementChanges, NotationDeck } from '@/utils/notationDeck'

export const NOTATIONS_KEY = 'kovalin:notations:v1'

/** Where a verse answer goes: the slide that asked for it, wherever it is now. */
export interface SlideTarget {
  deckId: string
  slideId: string
}

export const useNotationsStore = defineStore('notations', () => {
  const decks = ref<NotationDeck[]>(readDecks(readStorageJson<unknown>(NOTATIONS_KEY, null)))
  const activeDeckId = ref(decks.value[0]?.id ?? '')
  const activeSlideId = ref(decks.value[0]?.slides[0]?.verseRef ?? '')
  /** False after a write local storage refused; the decks in memory are still whole. */
  const lastSaveSucceeded = ref(true)

  const currentDeck = computed<NotationDeck | null>(
    () => decks.value.find((deck) => deck.id === activeDeckId.value) ?? decks.value[0] ?? null,
  )
  const currentSlide = computed<NotationSlide | null>(() => {
    const slides = currentDeck.value?.slides ?? []
    return slides.find((slide) => slide.verseRef === activeSlideId.value) ?? slides[0] ?? null
  })
  const currentSlideIndex = computed(() =>
    currentDeck.value && currentSlide.value
      ? currentDeck.value.slides.indexOf(currentSlide.value)
      : -1,
  )

  function save(): boolean {
    lastSaveSucceeded.value = writeStorageJson(NOTATIONS_KEY, decks.value)
    return lastSaveSucceeded.value
  }

  function activate(deck: NotationDeck, slide = deck.slides[0]): void {
    activeDeckId.value = deck.id
    activeSlideId.value = slide?.verseRef ?? ''
  }

  function ensureDeck(): NotationDeck {
    if (currentDeck.value) return currentDeck.value
    const deck = newDeck()
    decks.value = [deck]
    activate(deck)
    save()
    return deck
  }

  /** Replaces the deck in the list (lists are replaced, never edited in place), then saves. */
  function touch(deck: NotationDeck): NotationDeck {
    const touched = { ...deck, updatedAt: new Date().toISOString() }
    decks.value = decks.value.map((item) => (item.id === deck.id ? touched : item))
    save()
    return touched
  }

  function withSlides(deck: NotationDeck, slides: NotationSlide[]): NotationDeck {
    return touch({ ...deck, slides })
  }

  function replaceSlide(deck: NotationDeck, slide: NotationSlide, persist = true): void {
    const slides = slidesWithReplaced(deck.slides, slide)
    if (persist) withSlides(deck, slides)
    else decks.value = decks.value.map((item) => (item.id === deck.id ? { ...deck, slides } : item))
  }

  const slideIn = (deck: NotationDeck, id: string) =>
    deck.slides.find((slide) => slide.verseRef === id) ?? null

  // --- Decks ----------------------------------------------------------------------------

  function createDeck(): NotationDeck {
    const deck = newDeck()
    decks.value = [deck, ...decks.value]
    activate(deck)
    save()
    return deck
  }

  function selectDeck(id: string): void {
    const deck = decks.value.find((item) => item.id === id)
    if (deck) activate(deck)
  }

  /** Removes a deck; the list never goes empty, so the last one is replaced by a new deck. */
  function removeDeck(id: string): void {
    const remaining = decksWithout(decks.value, id)
    if (remaining === null) return
    decks.value = remaining
    if (activeDeckId.value === id || !remaining.some((deck) => deck.id === activeDeckId.value)) {
      activate(remaining[0]!)
    }
    save()
  }

  function updateDeckTitle(title: string): void {
    const deck = ensureDeck()
    touch({ ...deck, title: capText(title).trim() || UNTITLED_DECK })
  }

  // --- Slides ---------------------------------------------------------------------------

  function selectSlide(id: string): void {
    activeSlideId.value = id
  }

  function insertSlideAt(deck: NotationDeck, slide: NotationSlide, index: number): void {
    activeSlideId.value = slide.verseRef
    withSlides(deck, slidesWithInserted(deck.slides, slide, index))
  }

  function addSlide(): NotationSlide {
    const deck = ensureDeck()
    if (deck.slides.length >= MAX_SLIDES) return deck.slides[deck.slides.length - 1]!
    const source = currentSlide.value
    const slide = newBlankSlide(
      `Slide ${deck.slides.length + 1}`,
      source?.background ?? copyOfDefaultBackground(),
    )
    const at = source ? deck.slides.indexOf(source) + 1 : deck.slides.length
    insertSlideAt(deck, slide, at)
    return slide
  }

  function duplicateSlide(id: string): NotationSlide | null {
    const deck = ensureDeck()
    const source = slideIn(deck, id)
    if (!source || deck.slides.length >= MAX_SLIDES) return null
    const copy = duplicateOfSlide(source)
    insertSlideAt(deck, copy, deck.slides.indexOf(source) + 1)
    return copy
  }

  function moveSlide(id: string, index: number): NotationSlide | null {
    const deck = ensureDeck()
    const slide = slideIn(deck, id)
    if (!slide) return null
    const slides = slidesWithMoved(deck.slides, slide, index)
    if (slides.indexOf(slide) === deck.slides.indexOf(slide)) return slide
    activeSlideId.value = slide.verseRef
    withSlides(deck, slides)
    return slide
  }

  function removeSlide(id: string): boolean {
    const deck = ensureDeck()
    const removal = slidesWithout(deck.slides, id)
    if (removal === null) return false
    activeSlideId.value = removal.next.verseRef
    withSlides(deck, removal.slides)
    return true
  }

  /** Puts a removed slide back where it was (the undo of a delete). */
  function restoreSlide(deckId: string, slide: NotationSlide, index: number): boolean {
    const deck = decks.value.find((item) => item.id === deckId)
    if (!deck || deck.slides.length >= MAX_SLIDES || slideIn(deck, slide.verseRef)) return false
    activeDeckId.value = deck.id
    insertSlideAt(deck, slide, index)
    return true
  }

  function updateSlide(id: string, changes: SlideChanges): void {
    const deck = ensureDeck()
    const slide = slideIn(deck, id)
    if (slide) replaceSlide(deck, withSlideChanges(slide, changes))
  }

  // --- Elements -------------------------------------------------------------------------

  function updateElement(
    slideId: string,
    elementId: string,
    changes: ElementChanges,
    options: { persist?: boolean } = {},
  ): void {
    const deck = ensureDeck()
    const slide = slideIn(deck, slideId)
    const changed = slide ? withElementChanges(slide, elementId, changes) : null
    if (changed) replaceSlide(deck, changed, options.persist !== false)
  }

  function persistCurrentDeck(): void {
    if (currentDeck.value) touch(currentDeck.value)
  }

  function appendElement(
    deck: NotationDeck,
    slide: NotationSlide,
    element: NotationElement,
  ): NotationElement {
    replaceSlide(deck, withElementAt(slide, element))
    return element
  }

  /** The current slide, or a new one when the deck has none to add to. */
  function targetSlide(): { deck: NotationDeck; slide: NotationSlide } {
    const slide = currentSlide.value ?? addSlide()
    return { deck: currentDeck.value!, slide }
  }

  function addTextElement(text = 'New text block'): NotationElement | null {
    const { deck, slide } = targetSlide()
    if (slide.elements.length >= MAX_ELEMENTS) return null
    return appendElement(
      deck,
      slide,
      newTextBlock(text, slide.elements.length, slide.background.textTone),
    )
  }

  /** Adds a verse block to the target slide (by default the current one). */
  function addVerseElement(verse: VerseInsert, target?: SlideTarget): NotationElement | null {
    const found = target ? findSlide(target) : targetSlide()
    if (!found || found.slide.elements.length >= MAX_ELEMENTS) return null
    const { deck, slide } = found
    return appendElement(
      deck,
      slide,
      newVerseBlock(verse, slide.elements.length, slide.background.textTone),
    )
  }

  function findSlide(target: SlideTarget) {
    const deck = decks.value.find((item) => item.id === target.deckId)
    const slide = deck ? slideIn(deck, target.slideId) : null
    return deck && slide ? { deck, slide } : null
  }

  function duplicateElement(slideId: string, elementId: string): NotationElement | null {
    const deck = ensureDeck()
    const slide = slideIn(deck, slideId)
    const source = slide?.elements.find((element) => element.id === elementId)
    if (!slide || !source || slide.elements.length >= MAX_ELEMENTS) return null
    return appendElement(deck, slide, duplicateOfElement(source))
  }

  function removeElement(slideId: string, elementId: string): void {
    const deck = ensureDeck()
    const slide = slideIn(deck, slideId)
    if (slide) replaceSlide(deck, withoutElement(slide, elementId))
  }

  /** Puts a removed element back at its place in the drawing order (the undo of a delete). */
  function restoreElement(target: SlideTarget, element: NotationElement, index: number): boolean {
    const found = findSlide(target)
    if (!found || found.slide.elements.length >= MAX_ELEMENTS) return false
    replaceSlide(found.deck, withElementAt(found.slide, element, index))
    return true
  }

  // --- Hand-over ------------------------------------------------------------------------

  function slidesForPresenter(): NotationSlide[] {
    return currentDeck.value?.slides.map(copySlide) ?? []
  }

  function exportDeck(): NotationDeck | null {
    return currentDeck.value ? copyDeck(currentDeck.value) : null
  }

  /** Writes the decks again, e.g. after the user freed storage; true when it took. */
  function retrySave(): boolean {
    return save()
  }

  return {
    decks,
    activeDeckId,
    activeSlideId,
    lastSaveSucceeded,
    currentDeck,
    currentSlide,
    currentSlideIndex,
    createDeck,
    selectDeck,
    removeDeck,
    updateDeckTitle,
    selectSlide,
    addSlide,
    duplicateSlide,
    moveSlide,
    removeSlide,
    restoreSlide,
    updateSlide,
    updateElement,
    persistCurrentDeck,
    addTextElement,
    addVerseElement,
    duplicateElement,
    removeElement,
    restoreElement,
    slidesForPresenter,
    slidesForNotationPresentation: slidesForPresenter,
    exportDeck,
    retrySave,
  }
})
