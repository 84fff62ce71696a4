import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { NOTATIONS_KEY, useNotationsStore } from '@/stores/notations.store'
import { DEFAULT_BACKGROUND } from '@/utils/notationBackground'

const stored = () => JSON.parse(localStorage.getItem(NOTATIONS_KEY) ?? 'null') as unknown[]

/** A store over a deck of `count` slides titled S1 … Sn. */
function storeWithSlides(count: number) {
  localStorage.setItem(
    NOTATIONS_KEY,
    JSON.stringify([
      {
        id: 'deck-a',
        title: 'Deck A',
        slides: Array.from({ length: count }, (_, i) => ({
          verseRef: `notation-${i + 1}`,
          title: `S${i + 1}`,
          elements: [],
        })),
      },
    ]),
  )
  return useNotationsStore()
}

const titles = (store: ReturnType<typeof useNotationsStore>) =>
  store.currentDeck!.slides.map((slide) => slide.title)

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
})

afterEach(() => vi.restoreAllMocks())

describe('the notations store', () => {
  it('starts with one saved summary deck when nothing is stored', () => {
    const store = useNotationsStore()
    expect(store.decks).toHaveLength(1)
    expect(store.currentSlide?.title).toBe('Summary')
    store.addTextElement()
    expect(stored()).toHaveLength(1)
  })

  it.each([
    ['to 99 in a deck of 5 moves to the end', 'notation-2', 99, ['S1', 'S3', 'S4', 'S5', 'S2']],
    ['to -3 moves to the top', 'notation-4', -3, ['S4', 'S1', 'S2', 'S3', 'S5']],
    ['to 2.9 uses the integer part', 'notation-1', 2.9, ['S2', 'S3', 'S1', 'S4', 'S5']],
  ])('moveSlide %s', (_case, id, index, order) => {
    const store = storeWithSlides(5)
    expect(store.moveSlide(id, index)?.verseRef).toBe(id)
    expect(titles(store)).toEqual(order)
    expect(store.currentSlide?.verseRef).toBe(id)
    expect((stored()[0] as { slides: { title: string }[] }).slides.map((s) => s.title)).toEqual(
      order,
    )
  })

  it('refuses to delete the only slide, and makes the new first slide current after the first', () => {
    const single = storeWithSlides(1)
    expect(single.removeSlide('notation-1')).toBe(false)
    setActivePinia(createPinia())
    const store = storeWithSlides(3)
    expect(store.removeSlide('notation-1')).toBe(true)
    expect(store.currentSlide?.title).toBe('S2')
  })

  it('stops at 80 slides and 24 elements', () => {
    const store = storeWithSlides(80)
    expect(store.addSlide().title).toBe('S80')
    expect(store.duplicateSlide('notation-1')).toBeNull()
    for (let i = 0; i < 24; i += 1) expect(store.addTextElement(`T${i}`)).not.toBeNull()
    expect(store.addTextElement()).toBeNull()
    expect(store.currentSlide?.elements).toHaveLength(24)
  })

  it('clamps an element moved to x 98 with width 10 to x 90', () => {
    const store = storeWithSlides(1)
    const element = store.addTextElement('Grace')!
    store.updateElement('notation-1', element.id, { x: 98, width: 10 })
    expect(store.currentSlide?.elements[0]).toMatchObject({ x: 90, width: 10 })
  })

  it('replaces a background it cannot draw with the default', () => {
    const store = storeWithSlides(1)
    store.updateSlide('notation-1', {
      background: { type: 'gradient', value: 'url(https://tracker.test/p.png)' },
    })
    expect(store.currentSlide?.background).toEqual(DEFAULT_BACKGROUND)
  })

  it('keeps the decks in memory and says so when local storage refuses the write', () => {
    const store = storeWithSlides(2)
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError')
    })
    store.updateDeckTitle('  Easter  ')
    expect(store.lastSaveSucceeded).toBe(false)
    expect(store.currentDeck?.title).toBe('Easter')
    vi.restoreAllMocks()
    expect(store.retrySave()).toBe(true)
    expect((stored()[0] as { title: string }).title).toBe('Easter')
  })

  it('puts a verse into the slide that asked for it, not the current one', () => {
    const store = storeWithSlides(2)
    const target = { deckId: 'deck-a', slideId: 'notation-1' }
    store.selectSlide('notation-2')
    const verse = { reference: 'John 3:16', text: 'For God so loved', translation: 'KJV' }
    expect(store.addVerseElement(verse, target)).not.toBeNull()
    expect(store.currentDeck!.slides[0]!.elements).toHaveLength(1)
    expect(store.currentDeck!.slides[1]!.elements).toHaveLength(0)
    store.removeSlide('notation-1')
    expect(store.addVerseElement(verse, target)).toBeNull()
  })

  it('undoes slide and element deletes in place', () => {
    const store = storeWithSlides(3)
    const slide = store.currentDeck!.slides[1]!
    store.removeSlide(slide.verseRef)
    expect(store.restoreSlide('deck-a', slide, 1)).toBe(true)
    expect(titles(store)).toEqual(['S1', 'S2', 'S3'])
    const first = store.addTextElement('one')!
    store.addTextElement('two')
    store.removeElement(store.currentSlide!.verseRef, first.id)
    store.restoreElement({ deckId: 'deck-a', slideId: store.currentSlide!.verseRef }, first, 0)
    expect(store.currentSlide!.elements.map((element) => element.text)).toEqual(['one', 'two'])
  })

  it('chooses and deletes decks, never leaving the list empty', () => {
    const store = storeWithSlides(1)
    const created = store.createDeck()
    expect(store.currentDeck?.id).toBe(created.id)
    store.selectDeck('deck-a')
    expect(store.currentDeck?.title).toBe('Deck A')
    store.removeDeck('deck-a')
    expect(store.currentDeck?.id).toBe(created.id)
    store.removeDeck(created.id)
    expect(store.decks).toHaveLength(1)
    expect(store.decks[0]!.id).not.toBe(created.id)
    expect(stored()).toHaveLength(1)
  })

  it('saves a drag once, at its end', () => {
    const store = storeWithSlides(1)
    const element = store.addTextElement('Grace')!
    const before = localStorage.getItem(NOTATIONS_KEY)
    store.updateElement('notation-1', element.id, { x: 20 }, { persist: false })
    expect(localStorage.getItem(NOTATIONS_KEY)).toBe(before)
    store.persistCurrentDeck()
    expect(localStorage.getItem(NOTATIONS_KEY)).toContain('"x":20')
  })
})
