import { describe, expect, it } from 'vitest'
import { filterBookGroups } from '@/utils/bookGroups'
import { createLatestRequest } from '@/utils/latestRequest'
import {
  backgroundImportProblem,
  chapterFailureMessage,
  chapterSlides,
  clampPreviewHeight,
  EmptyChapterError,
  imageBackground,
  pickerColour,
  stagePlacement,
} from '@/utils/presenterLibrary'
import {
  operatorKeyAction,
  presenterKeyAction,
  readStepRequest,
  stepRequest,
  type OperatorKeyPress,
} from '@/utils/presenterKeys'
import { bookCatalog } from '@/services/bible.service'

describe('the presentation key table', () => {
  it.each([
    ['ArrowRight', 'next'],
    ['ArrowDown', 'next'],
    ['PageDown', 'next'],
    [' ', 'next'],
    ['Enter', 'next'],
    ['ArrowLeft', 'prev'],
    ['ArrowUp', 'prev'],
    ['PageUp', 'prev'],
    ['Backspace', 'prev'],
    ['b', 'blank'],
    ['B', 'blank'],
    ['.', 'blank'],
    ['c', 'clearText'],
    ['C', 'clearText'],
    ['Escape', 'close'],
    ['x', null],
    ['toString', null],
    ['Home', null],
  ])('%j means %j', (key, action) => {
    expect(presenterKeyAction(key)).toBe(action)
  })
})

function element(html: string, selector: string): Element {
  document.body.innerHTML = html
  return document.querySelector(selector)!
}

const press = (key: string, init: Partial<OperatorKeyPress> = {}): OperatorKeyPress => ({
  key,
  ctrlKey: false,
  altKey: false,
  metaKey: false,
  defaultPrevented: false,
  target: document.body,
  ...init,
})

describe('the operator screen reading a key', () => {
  it.each<[string, Partial<OperatorKeyPress>, string | null]>([
    ['PageDown', {}, 'next'],
    ['PageUp', {}, 'prev'],
    ['b', {}, 'blank'],
    ['PageDown', { ctrlKey: true }, null],
    ['PageDown', { altKey: true }, null],
    ['b', { metaKey: true }, null],
    ['PageDown', { defaultPrevented: true }, null],
    ['PageDown', { modalOpen: true }, null],
    ['.', {}, 'blank'],
    ['c', {}, 'clearText'],
  ])('%j with %j means %j', (key, init, action) => {
    expect(operatorKeyAction(press(key, init))).toBe(action)
  })

  it.each([
    ['<input id="t">', '#t', 'b', null],
    ['<textarea id="t"></textarea>', '#t', 'Backspace', null],
    ['<div contenteditable="true"><span id="t">x</span></div>', '#t', ' ', null],
    ['<div role="dialog"><div id="t"></div></div>', '#t', 'PageDown', null],
    ['<button id="t">Next</button>', '#t', ' ', null],
    ['<button id="t">Next</button>', '#t', 'Enter', null],
    ['<button id="t">Next</button>', '#t', 'PageDown', 'next'],
    ['<div id="t"></div>', '#t', ' ', 'next'],
  ])('in %s the key %j means %j', (html, selector, key, action) => {
    expect(operatorKeyAction(press(key, { target: element(html, selector) }))).toBe(action)
  })
})

describe('the latest chapter request', () => {
  it('a newer start supersedes and cancels the one before', () => {
    const requests = createLatestRequest()
    const first = requests.start()
    const second = requests.start()
    expect(first.signal.aborted).toBe(true)
    expect(first.isCurrent()).toBe(false)
    expect(second.isCurrent()).toBe(true)
    expect(second.signal.aborted).toBe(false)
  })

  it('cancel leaves no request current', () => {
    const requests = createLatestRequest()
    const ticket = requests.start()
    requests.cancel()
    expect(ticket.isCurrent()).toBe(false)
    expect(ticket.signal.aborted).toBe(true)
  })
})

const verse = (n: number) => ({ book: 'John', chapter: 3, verse: n, text: `Verse ${n}` })

describe('chapter slides', () => {
  it('one scripture slide per verse, in verse order', () => {
    const slides = chapterSlides(
      { book: 'JHN', chapter: 3, verses: [verse(2), verse(1)] },
      'John 3',
    )
    expect(slides).toEqual([
      {
        source: 'scripture',
        verseRef: 'John.3.1',
        text: 'Verse 1',
        book: 'John',
        chapter: 3,
        verse: 1,
      },
      {
        source: 'scripture',
        verseRef: 'John.3.2',
        text: 'Verse 2',
        book: 'John',
        chapter: 3,
        verse: 2,
      },
    ])
  })

  it('an answer without verses is refused, with a message naming the chapter', () => {
    const empty = () => chapterSlides({ book: 'JHN', chapter: 3, verses: [] }, 'John 3')
    expect(empty).toThrow(EmptyChapterError)
    expect(empty).toThrow('John 3 has no verses in this translation.')
  })

  it.each([
    [new Error('bible-api.com error 500'), 'bible-api.com error 500'],
    [new Error(''), 'Try another translation in Settings.'],
    ['text', 'Try another translation in Settings.'],
  ])('the failure %j reads %j', (error, message) => {
    expect(chapterFailureMessage(error)).toBe(message)
  })
})

describe('book filter', () => {
  const titles = (filter: string) =>
    filterBookGroups(bookCatalog, filter).map((group) => [group.title, group.books.length])

  it.each([
    [
      '',
      [
        ['Old Testament', 39],
        ['New Testament', 27],
      ],
    ],
    ['  JOHN ', [['New Testament', 4]]],
    ['kings', [['Old Testament', 2]]],
    ['nothing like this', []],
  ])('%j gives %j', (filter, expected) => {
    expect(titles(filter)).toEqual(expected)
  })
})

describe('preview geometry', () => {
  it.each([
    [960, 540, { scale: 0.5, left: 0, top: 0 }],
    [960, 1000, { scale: 0.5, left: 0, top: 230 }],
    [1920, 540, { scale: 0.5, left: 480, top: 0 }],
    [0, 0, { scale: 0, left: 0, top: 0 }],
  ])('a %i × %i box places the stage at %j', (width, height, placement) => {
    expect(stagePlacement(width, height)).toEqual(placement)
  })

  it.each([
    [100, 800, 220],
    [400.4, 800, 400],
    [900, 800, 620],
    [900, null, 540],
    [300, 300, 220],
  ])('an explicit height of %d in a column of %j is %d', (height, column, expected) => {
    expect(clampPreviewHeight(height, column)).toBe(expected)
  })
})

describe('background import', () => {
  it.each([
    [{ type: 'text/plain', size: 10 }, 'Choose an image file.'],
    [{ type: 'image/png', size: 2_500_001 }, 'Use an image smaller than 2.5 MB.'],
    [{ type: 'image/png', size: 2_500_000 }, null],
  ])('%j: %j', (file, problem) => {
    expect(backgroundImportProblem(file)).toBe(problem)
  })

  it('dims the image and covers the stage', () => {
    expect(imageBackground('data:image/png;base64,AA')).toBe(
      'linear-gradient(rgba(2, 6, 23, 0.32), rgba(2, 6, 23, 0.32)), url("data:image/png;base64,AA") center / cover',
    )
  })

  it.each([
    ['#A1b2C3', '#A1b2C3'],
    ['#abc', '#111827'],
    ['linear-gradient(#000, #fff)', '#111827'],
  ])('the colour picker shows %j as %j', (custom, shown) => {
    expect(pickerColour(custom)).toBe(shown)
  })
})

describe('step requests from the display', () => {
  it.each([
    [stepRequest('next'), 'next'],
    [{ type: 'step', step: 'blank' }, 'blank'],
    [{ type: 'step', step: 'clearText' }, 'clearText'],
    [{ type: 'step', step: 'close' }, null],
    [{ type: 'state', step: 'next' }, null],
    [null, null],
    ['step', null],
  ])('%j asks for %j', (message, step) => {
    expect(readStepRequest(message)).toBe(step)
  })
})
