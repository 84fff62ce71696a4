/**
 * How a slide's text fits the 1920 × 1080 stage that the display and the operator's preview
 * both draw, scaled to their boxes. Layout happens on the unscaled stage, so the two break
 * lines alike; what is measured on one is true on the other.
 *
 * Fitting has two halves. While drawing, the text shrinks from the chosen size until it fits
 * the stage's text box, down to MIN_TEXT_PX (measured, so no line is ever cut off). When
 * slides are built, a text that could not fit even at MIN_TEXT_PX becomes several slides. That
 * split cannot wait for drawing: the operator's list, the display and the steps between them
 * all count slides before anything is drawn. So it uses a character budget, worked out from
 * the stage's text box and the minimum size with a generous character width, which holds
 * whatever the window, font loading or chosen size.
 */

/** The stage's text box: the stage less its padding (160 px each side, 72 px above and below). */
export const TEXT_BOX_WIDTH_PX = 1600
export const TEXT_BOX_HEIGHT_PX = 936
/** The smallest text size a slide shrinks to before its text is split. */
export const MIN_TEXT_PX = 52
/** Below the minimum only a text the budget misjudged goes: smaller, but never cut off. */
export const LAST_RESORT_TEXT_PX = 24
export const TEXT_LINE_HEIGHT = 1.25

// The tallest extras a text shares the box with: a reference line, or a song's label and title.
const EXTRAS_HEIGHT_PX = 180
// The serif's average letter in English prose measures 0.47 em (the longest verses of both
// offline translations take 9 lines at the minimum size); the budget takes it wider, and
// lines that wrap at word ends are rarely full.
const CHARACTER_WIDTH_EM = 0.5
const LINE_FILL = 0.92

export const LINE_BUDGET = Math.floor(
  (TEXT_BOX_HEIGHT_PX - EXTRAS_HEIGHT_PX) / (MIN_TEXT_PX * TEXT_LINE_HEIGHT),
)
export const CHARACTERS_PER_LINE = Math.floor(
  (TEXT_BOX_WIDTH_PX * LINE_FILL) / (MIN_TEXT_PX * CHARACTER_WIDTH_EM),
)

/** The lines a text takes at the minimum size, by the budget's reckoning. */
export function budgetLines(text: string): number {
  return text
    .split('\n')
    .reduce((lines, line) => lines + Math.max(1, Math.ceil(line.length / CHARACTERS_PER_LINE)), 0)
}

export const fitsBudget = (text: string): boolean => budgetLines(text) <= LINE_BUDGET

interface Word {
  text: string
  /** What follows the word: a space, a line break, or nothing at the end. */
  after: ' ' | '\n' | ''
}

function wordsOf(text: string): Word[] {
  const words: Word[] = []
  for (const [lineIndex, line] of text.split('\n').entries()) {
    if (lineIndex > 0 && words.length > 0) words[words.length - 1]!.after = '\n'
    for (const word of line.split(/\s+/).filter((part) => part !== '')) {
      words.push({ text: word, after: ' ' })
    }
  }
  if (words.length > 0) words[words.length - 1]!.after = ''
  return words
}

const joinWords = (words: readonly Word[]): string =>
  words.map((word, index) => word.text + (index < words.length - 1 ? word.after : '')).join('')

// A line break is the best place to cut, a sentence's end the next best, any space the last.
function cutQuality(word: Word): number {
  if (word.after === '\n') return 3
  if (/[.;:!?][’”"')\]]*$/.test(word.text)) return 2
  return 1
}

/**
 * The text as pieces that each fit the budget, cut at line breaks, sentence ends or spaces,
 * in that order of preference, and roughly even in length. A text that fits is one piece.
 */
export function splitToFit(text: string): string[] {
  if (fitsBudget(text)) return [text]
  const words = wordsOf(text)
  const pieces: string[] = []
  let start = 0
  while (start < words.length) {
    const end = pieceEnd(words, start)
    pieces.push(joinWords(words.slice(start, end)))
    start = end
  }
  return pieces
}

/** Where the piece that starts at `start` ends (exclusive): the best cut in its second half. */
function pieceEnd(words: readonly Word[], start: number): number {
  const rest = joinWords(words.slice(start))
  if (fitsBudget(rest)) return words.length
  const piecesLeft = Math.ceil(budgetLines(rest) / LINE_BUDGET)
  const target = rest.length / piecesLeft
  let length = 0
  let best = start + 1
  let bestQuality = 0
  for (let index = start; index < words.length; index += 1) {
    length += words[index]!.text.length + 1
    if (!fitsBudget(joinWords(words.slice(start, index + 1)))) break
    const quality = cutQuality(words[index]!)
    if (length >= target / 2 && quality >= bestQuality) {
      best = index + 1
      bestQuality = quality
    }
    if (length >= target && bestQuality >= 2) break
  }
  return best
}

/** Every slide whose text is too long for one slide becomes as many as it needs, in order. */
export function splitLongSlides<T extends { text: string }>(slides: readonly T[]): T[] {
  return slides.flatMap((slide) => splitToFit(slide.text).map((text) => ({ ...slide, text })))
}

/**
 * The largest whole size from `startPx` down that `fits`, trying no smaller than MIN_TEXT_PX
 * unless nothing there fits, and then no smaller than LAST_RESORT_TEXT_PX.
 */
export function fitTextSize(startPx: number, fits: (px: number) => boolean): number {
  const start = Math.round(startPx)
  if (fits(start)) return start
  const floor = Math.min(MIN_TEXT_PX, start)
  if (!fits(floor)) return largestFitting(LAST_RESORT_TEXT_PX, floor - 1, fits)
  return largestFitting(floor, start - 1, fits)
}

/** Binary search over [low, high], taking `low` when nothing above it fits. */
function largestFitting(low: number, high: number, fits: (px: number) => boolean): number {
  let best = low
  let lo = low + 1
  let hi = high
  while (lo <= hi) {
    const middle = Math.floor((lo + hi) / 2)
    if (fits(middle)) {
      best = middle
      lo = middle + 1
    } else {
      hi = middle - 1
    }
  }
  return best
}
