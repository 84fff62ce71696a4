import { describe, expect, it } from 'vitest'
import {
  UNTITLED_SLIDE,
  decksWithout,
  duplicateOfElement,
  duplicateOfSlide,
  newBlankSlide,
  newDeck,
  slidesWithInserted,
  slidesWithMoved,
  slidesWithout,
  slidesWithReplaced,
  withElementAt,
  withElementChanges,
  withoutElement,
  withSlideChanges,
} from '@/utils/notationDeck'
import type { NotationElement, NotationSlide } from '@/utils/notationSlide'
import { notationElement } from './support/notationElement'

const element = (id: string, changes: Partial<NotationElement> = {}) =>
  notationElement({ id, text: id, ...changes })

function slide(id: string, elements: NotationElement[] = []): NotationSlide {
  return { ...newBlankSlide(id), verseRef: id, elements }
}

const SLIDES = ['a', 'b', 'c', 'd'].map((id) => slide(id))
const ids = (slides: NotationSlide[]) => slides.map((item) => item.verseRef)
const elementIds = (target: NotationSlide) => target.elements.map((item) => item.id)

describe('slide order', () => {
  it.each<[string, number, string[]]>([
    ['at the start', 0, ['x', 'a', 'b', 'c', 'd']],
    ['in the middle', 2, ['a', 'b', 'x', 'c', 'd']],
    ['past the end, at the end', 9, ['a', 'b', 'c', 'd', 'x']],
    ['before the start, at the start', -3, ['x', 'a', 'b', 'c', 'd']],
  ])('inserts %s', (_case, index, expected) => {
    expect(ids(slidesWithInserted(SLIDES, slide('x'), index))).toEqual(expected)
    expect(ids(SLIDES)).toEqual(['a', 'b', 'c', 'd'])
  })

  it.each<[string, number, string[]]>([
    ['forward', 2, ['b', 'c', 'a', 'd']],
    ['past the end, to the end', 10, ['b', 'c', 'd', 'a']],
    ['by a fraction, to its whole part', 1.7, ['b', 'a', 'c', 'd']],
    ['by a non-number, to the start', Number.NaN, ['a', 'b', 'c', 'd']],
  ])('moves the first slide %s', (_case, index, expected) => {
    expect(ids(slidesWithMoved(SLIDES, SLIDES[0]!, index))).toEqual(expected)
  })

  it.each<[string, NotationSlide[], string, { slides: string[]; next: string } | null]>([
    ['a middle slide, showing the one before', SLIDES, 'c', { slides: ['a', 'b', 'd'], next: 'b' }],
    ['the first slide, showing the new first', SLIDES, 'a', { slides: ['b', 'c', 'd'], next: 'b' }],
    ['no unknown slide', SLIDES, 'zz', null],
    ['never the only slide', [slide('a')], 'a', null],
  ])('removes %s', (_case, slides, id, expected) => {
    const removal = slidesWithout(slides, id)
    expect(removal && { slides: ids(removal.slides), next: removal.next.verseRef }).toEqual(
      expected,
    )
  })

  it('replaces the slide with the same id and keeps the others', () => {
    const changed = { ...slide('b'), title: 'Changed' }
    const replaced = slidesWithReplaced(SLIDES, changed)
    expect(replaced[1]).toBe(changed)
    expect(replaced.filter((item) => item !== changed)).toEqual(
      SLIDES.filter((item) => item.verseRef !== 'b'),
    )
  })
})

describe('decks', () => {
  it.each<[string, string[], string, string[] | 'new deck' | null]>([
    ['one of several', ['d1', 'd2'], 'd1', ['d2']],
    ['the last, replaced by a new deck', ['d1'], 'd1', 'new deck'],
    ['no unknown deck', ['d1'], 'zz', null],
  ])('removes %s', (_case, deckIds, id, expected) => {
    const decks = deckIds.map((deckId) => ({ ...newDeck(), id: deckId }))
    const remaining = decksWithout(decks, id)
    if (expected === 'new deck') {
      expect(remaining).toHaveLength(1)
      expect(remaining![0]!.id).not.toBe(id)
    } else expect(remaining?.map((deck) => deck.id) ?? null).toEqual(expected)
  })
})

describe('copies', () => {
  it('a duplicated slide is titled as a copy, with new ids for it and every element', () => {
    const source = slide('s', [element('e1'), element('e2')])
    const copy = duplicateOfSlide(source)
    expect(copy.title).toBe('s copy')
    expect(copy.verseRef).not.toBe('s')
    expect(copy.elements.map((item) => item.text)).toEqual(['e1', 'e2'])
    expect(elementIds(copy).filter((id) => elementIds(source).includes(id))).toEqual([])
    expect(copy.background).not.toBe(source.background)
  })

  it.each<[string, Partial<NotationElement>, { x: number; y: number }]>([
    ['moves 3 % down and right', { x: 10, y: 20 }, { x: 13, y: 23 }],
    ['stays on the slide at its edge', { x: 79, y: 89, width: 20, height: 10 }, { x: 80, y: 90 }],
  ])('a duplicated element %s', (_case, place, expected) => {
    const copy = duplicateOfElement(element('e', place))
    expect({ x: copy.x, y: copy.y }).toEqual(expected)
    expect(copy.id).not.toBe('e')
  })
})

describe('slide changes', () => {
  it.each<[string, string, string]>([
    ['a title is trimmed', '  Grace  ', 'Grace'],
    ['an empty title becomes the untitled one', '   ', UNTITLED_SLIDE],
  ])('%s', (_case, title, expected) => {
    expect(withSlideChanges(slide('s'), { title }).title).toBe(expected)
  })

  it('a background is read as a stored one, and the summary follows the title', () => {
    const changed = withSlideChanges(slide('s'), {
      title: 'Hope',
      background: { type: 'solid', value: '#123456', textTone: 'light' },
    })
    expect(changed.background).toMatchObject({ type: 'solid', value: '#123456' })
    expect(changed.text).toBe('Hope')
  })
})

describe('element changes', () => {
  const source = slide('s', [element('e1'), element('e2')])

  it('keeps a changed element on the slide and in the summary', () => {
    const changed = withElementChanges(source, 'e2', { x: 95, text: 'Moved' })!
    expect(changed.elements[1]).toMatchObject({ id: 'e2', x: 80, text: 'Moved' })
    expect(changed.elements[0]).toBe(source.elements[0])
    expect(changed.text).toContain('Moved')
  })

  it('changes nothing for an element that is not there', () => {
    expect(withElementChanges(source, 'zz', { x: 1 })).toBeNull()
  })

  it.each<[string, number | undefined, string[]]>([
    ['last by default', undefined, ['e1', 'e2', 'new']],
    ['at its old place', 1, ['e1', 'new', 'e2']],
    ['first for a place before the start', -1, ['new', 'e1', 'e2']],
  ])('puts an element in %s', (_case, index, expected) => {
    expect(elementIds(withElementAt(source, element('new'), index))).toEqual(expected)
  })

  it('removes an element and leaves the source slide as it was', () => {
    expect(elementIds(withoutElement(source, 'e1'))).toEqual(['e2'])
    expect(elementIds(source)).toEqual(['e1', 'e2'])
  })
})
