import { describe, expect, it } from 'vitest'
import {
  budgetLines,
  CHARACTERS_PER_LINE,
  fitsBudget,
  fitTextSize,
  LAST_RESORT_TEXT_PX,
  LINE_BUDGET,
  MIN_TEXT_PX,
  splitLongSlides,
  splitToFit,
} from '@/utils/slideFit'
import { LONGEST_VERSES } from '../../support/longestVerses'

const words = (count: number, word = 'word') => Array.from({ length: count }, () => word).join(' ')
const sentence = (count: number) => `${words(count - 1)} end.`

describe('the character budget', () => {
  it('is worked out from the stage text box at the minimum size', () => {
    expect({ LINE_BUDGET, CHARACTERS_PER_LINE }).toEqual({
      LINE_BUDGET: 11,
      CHARACTERS_PER_LINE: 56,
    })
  })

  it.each([
    ['one short line', 'Jesus wept.', 1],
    ['a line just full', 'x'.repeat(CHARACTERS_PER_LINE), 1],
    ['a line one letter over', 'x'.repeat(CHARACTERS_PER_LINE + 1), 2],
    ['three song lines', 'Amazing grace\nhow sweet\nthe sound', 3],
    ['an empty line between two', 'a\n\nb', 3],
  ])('%s takes %i lines', (_name, text, lines) => {
    expect(budgetLines(text)).toBe(lines)
  })

  it.each(LONGEST_VERSES)('the longest verse, $label, fits one slide', ({ text }) => {
    expect(fitsBudget(text)).toBe(true)
    expect(splitToFit(text)).toEqual([text])
  })
})

describe('splitting a text too long for one slide', () => {
  it('keeps every word, in order, and every piece within the budget', () => {
    const text = Array.from({ length: 12 }, () => sentence(14)).join(' ')
    const pieces = splitToFit(text)
    expect(pieces.length).toBeGreaterThan(1)
    expect(pieces.join(' ')).toBe(text)
    for (const piece of pieces) expect(fitsBudget(piece)).toBe(true)
  })

  it('cuts at a sentence end rather than between words', () => {
    const text = Array.from({ length: 12 }, () => sentence(14)).join(' ')
    for (const piece of splitToFit(text).slice(0, -1)) expect(piece.endsWith('end.')).toBe(true)
  })

  it('cuts a song section at a line break, keeping its lines', () => {
    const lines = Array.from({ length: 16 }, (_, i) => `Line ${i + 1} of the long chorus here`)
    const pieces = splitToFit(lines.join('\n'))
    expect(pieces).toHaveLength(2)
    expect(pieces.join('\n')).toBe(lines.join('\n'))
    expect(pieces.map((piece) => piece.split('\n').length)).toEqual([8, 8])
  })

  it('cuts between words when there is no sentence end', () => {
    const text = words(200)
    const pieces = splitToFit(text)
    expect(pieces.join(' ')).toBe(text)
    for (const piece of pieces) expect(fitsBudget(piece)).toBe(true)
  })

  it('splits only the slide that is too long, and keeps its other fields', () => {
    const long = { verseRef: 'Esth.8.9', text: words(200), verse: 9 }
    const short = { verseRef: 'Esth.8.10', text: 'Short.', verse: 10 }
    const slides = splitLongSlides([long, short])
    expect(slides.at(-1)).toEqual(short)
    expect(slides.slice(0, -1).every((slide) => slide.verseRef === 'Esth.8.9')).toBe(true)
    expect(
      slides
        .slice(0, -1)
        .map((slide) => slide.text)
        .join(' '),
    ).toBe(long.text)
  })
})

describe('the drawn text size', () => {
  const fitsBelow = (limit: number) => (px: number) => px <= limit

  it.each([
    ['text that fits at the chosen size keeps it', 96, fitsBelow(200), 96],
    ['text shrinks to the largest size that fits', 96, fitsBelow(71), 71],
    ['text that fits only at the minimum takes it', 96, fitsBelow(MIN_TEXT_PX), MIN_TEXT_PX],
    ['a text the budget misjudged goes below the minimum', 96, fitsBelow(40), 40],
    ['nothing fitting ends at the last resort', 96, fitsBelow(10), LAST_RESORT_TEXT_PX],
    ['a chosen size under the minimum is kept when it fits', 40, fitsBelow(45), 40],
  ])('%s', (_name, chosen, fits, expected) => {
    expect(fitTextSize(chosen, fits)).toBe(expected)
  })
})
