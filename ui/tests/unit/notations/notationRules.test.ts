import { describe, expect, it } from 'vitest'
import { bookCatalog } from '@/services/bibleCatalog'
import { cropPlan, importProblem, MAX_IMPORT_BYTES } from '@/utils/backgroundImage'
import {
  BACKGROUND_PRESETS,
  DEFAULT_BACKGROUND,
  backgroundProblem,
  normaliseBackground,
} from '@/utils/notationBackground'
import { clampGeometry, readDecks, summaryOf } from '@/utils/notationDeck'
import { cssUrl, notationBackgroundStyle } from '@/utils/notationSlide'
import { dragPosition, passedThreshold } from '@/utils/notationSnap'
import { parseVerseInput } from '@/utils/notationVerse'
import { notationElement } from './support/notationElement'

const element = notationElement

const IMAGE = `data:image/jpeg;base64,${'A'.repeat(20000)}`

describe('stored decks', () => {
  const storedSlide = (elements: number) => ({
    title: 'Stored',
    elements: Array.from({ length: elements }, (_, i) => ({ kind: 'text', text: `Point ${i}` })),
  })

  it.each([
    ['not an array', { decks: [] }, 1, 2],
    ['an empty list', [], 1, 2],
    ['100 slides', [{ slides: Array.from({ length: 100 }, () => storedSlide(1)) }], 80, 1],
    ['a slide of 30 elements', [{ slides: [storedSlide(30)] }], 1, 24],
    ['a deck without slides', [{ title: 'Empty' }], 1, 2],
  ])('%s loads within the limits', (_case, stored, slides, elements) => {
    const [deck] = readDecks(stored)
    expect(deck!.slides).toHaveLength(slides)
    expect(deck!.slides[0]!.elements).toHaveLength(elements)
  })

  it('keeps an image background whole while text fields are cut to 8000 characters', () => {
    const [deck] = readDecks([
      {
        id: 'deck-1',
        title: 'T'.repeat(9000),
        slides: [
          {
            verseRef: 'notation-1',
            background: { type: 'image', value: IMAGE, textTone: 'light' },
            elements: [{ kind: 'text', text: 'x'.repeat(9000) }],
          },
        ],
      },
    ])
    expect(deck!.title).toHaveLength(8000)
    expect(deck!.slides[0]!.background.value).toBe(IMAGE)
    expect(deck!.slides[0]!.elements[0]!.text).toHaveLength(8000)
  })

  it('fills defaults field by field and clamps the size before the position', () => {
    const [deck] = readDecks([
      {
        slides: [
          {
            elements: [
              { kind: 'verse', showReference: 'no' },
              { kind: 'odd', x: 98, width: 2, height: 500, fontSize: 400, align: 'middle' },
            ],
          },
        ],
      },
    ])
    const [verse, text] = deck!.slides[0]!.elements
    expect(verse).toMatchObject({
      kind: 'verse',
      reference: 'John 3:16',
      translation: 'KJV',
      showReference: true,
      x: 12,
      y: 14,
      width: 76,
      height: 16,
    })
    expect(text).toMatchObject({
      kind: 'text',
      text: 'Meeting summary',
      width: 6,
      x: 94,
      height: 100,
      y: 0,
      fontSize: 132,
      align: 'left',
    })
    expect(deck!.title).toBe('Sunday Notations')
    expect(deck!.slides[0]!.title).toBe('Slide 1')
  })
})

describe('element geometry', () => {
  it.each([
    ['x 98 with width 10', { x: 98, width: 10 }, { x: 90, width: 10 }],
    ['a width below 6 grows before x is limited', { x: 97, width: 2 }, { x: 94, width: 6 }],
    ['a height over 100 shrinks, then y is 0', { y: 40, height: 130 }, { y: 0, height: 100 }],
    ['negative positions', { x: -5, y: -1 }, { x: 0, y: 0 }],
    ['font sizes', { fontSize: 4 }, { fontSize: 18 }],
  ])('%s', (_case, changes, expected) => {
    expect(clampGeometry(element(changes))).toMatchObject(expected)
  })
})

describe('summaries', () => {
  it.each([
    [
      'elements in order, white space collapsed',
      ['  Grace \n\n upon', 'grace '],
      'Title',
      'Grace upon grace',
    ],
    ['the title when every element is empty', [' ', ''], 'Closing prayer', 'Closing prayer'],
    ['cut to 260 characters', ['w'.repeat(300)], 'T', 'w'.repeat(260)],
  ])('%s', (_case, texts, title, summary) => {
    const elements = texts.map((text, i) => element({ id: `el-${i}`, text }))
    expect(summaryOf({ title, elements })).toBe(summary)
  })

  it('gives a verse its reference first', () => {
    const verse = element({ kind: 'verse', reference: 'John 3:16', text: 'For God so loved' })
    expect(summaryOf({ title: 'T', elements: [verse] })).toBe('John 3:16 For God so loved')
  })
})

describe('backgrounds', () => {
  it.each([
    ['a solid colour', { type: 'solid', value: ' #f8fafc ', textTone: 'dark' }, true],
    ['a gradient', { type: 'gradient', value: 'linear-gradient(red, rgba(0,0,0,0.5))' }, true],
    ['an image data URL', { type: 'image', value: IMAGE }, true],
    ['a gradient hiding a url()', { type: 'gradient', value: 'url(https://x.test/a.png)' }, false],
    ['a solid with a second url layer', { type: 'solid', value: 'red, url(//x.test/p)' }, false],
    ['a quote escaping the value', { type: 'motion', value: 'red"; background: blue' }, false],
    ['image-set', { type: 'gradient', value: 'image-set("a.png" 1x)' }, false],
    ['an image of script', { type: 'image', value: 'javascript:alert(1)' }, false],
    ['a video type', { type: 'video', value: '#000' }, false],
    ['an empty value', { type: 'solid', value: '  ' }, false],
    ['not a record', 'red', false],
  ])('%s is kept: %s', (_case, raw, kept) => {
    const normalised = normaliseBackground(raw)
    if (kept) expect(normalised.value).toBe((raw as { value: string }).value.trim())
    else expect(normalised).toEqual(DEFAULT_BACKGROUND)
  })

  it('keeps the tone only when it is dark', () => {
    expect(normaliseBackground({ type: 'solid', value: '#fff', textTone: 'dark' }).textTone).toBe(
      'dark',
    )
    expect(normaliseBackground({ type: 'solid', value: '#fff', textTone: 'x' }).textTone).toBe(
      'light',
    )
  })

  it('accepts every preset as it is', () => {
    for (const preset of BACKGROUND_PRESETS) {
      expect(backgroundProblem(preset.background.type, preset.background.value)).toBeNull()
    }
    expect(BACKGROUND_PRESETS.map((preset) => preset.id)).toEqual([
      'deep',
      'warm',
      'paper',
      'midnight',
      'aurora-motion',
      'soft-radiance',
      'ocean-motion',
      'dawn-motion',
      'cedar-motion',
    ])
  })

  it.each([
    ['https://x.test/a.png', 'url("https://x.test/a.png")'],
    ['https://x.test/a".png', 'url("https://x.test/a\\".png")'],
    ['https://x.test/a\\b', 'url("https://x.test/a\\\\b")'],
    ['https://x.test/a\nb', 'url("https://x.test/a\\a b")'],
  ])('writes %j as an escaped url()', (address, css) => {
    expect(cssUrl(address)).toBe(css)
    const style = notationBackgroundStyle({ type: 'image', value: address, textTone: 'light' })
    expect(style.background).toContain(css)
  })
})

describe('dragging', () => {
  const start = { x: 30, y: 30, width: 20, height: 10 }

  it.each([
    ['1 % left of the centre snaps to it', { dx: 9, dy: 0 }, true, 40, [50]],
    ['with snapping off it stays', { dx: 9, dy: 0 }, false, 39, []],
    ['too far from any candidate stays', { dx: 5, dy: 0 }, true, 35, []],
    ['beyond the right edge is clamped', { dx: 70, dy: 0 }, false, 80, []],
  ])('%s', (_case, offset, snapping, x, vertical) => {
    const result = dragPosition(start, offset, [], snapping)
    expect(result.x).toBeCloseTo(x)
    expect(result.guides.vertical).toEqual(vertical)
  })

  it('snaps to the edge of another block', () => {
    const other = { x: 60, y: 60, width: 20, height: 10 }
    const result = dragPosition(start, { dx: 0, dy: 29.5 }, [other], true)
    expect(result.y).toBe(60)
    expect(result.guides.horizontal).toEqual([60])
  })

  it.each([
    [3, 0, false],
    [0, -3.9, false],
    [4, 0, true],
    [3, 3, true],
  ])('a pointer %d, %d px from where it was pressed has started a drag: %s', (dx, dy, started) => {
    expect(passedThreshold(dx, dy)).toBe(started)
  })

  it('clamps a 10 % wide block dragged to x 95 to 90', () => {
    const narrow = { x: 50, y: 30, width: 10, height: 10 }
    expect(dragPosition(narrow, { dx: 45, dy: 0 }, [], false).x).toBe(90)
  })
})

describe('the verse form', () => {
  it.each([
    ['jhn.3.16', 'JHN', 3, 16],
    ['John 3:16', 'JHN', 3, 16],
    ['song of solomon 2:1', 'SNG', 2, 1],
    ['1 John   1:9', '1JN', 1, 9],
  ])('reads %s', (text, code, chapter, verse) => {
    expect(parseVerseInput(text, bookCatalog)).toMatchObject({
      book: { shortName: code },
      chapter,
      verse,
    })
  })

  it.each(['Jn 3:16', 'JHN 3 16', 'XYZ.1.1', 'John 3', ''])('refuses %j', (text) => {
    expect(parseVerseInput(text, bookCatalog)).toBeNull()
  })
})

describe('image import', () => {
  it.each([
    [{ type: 'image/png', size: MAX_IMPORT_BYTES }, null],
    [{ type: 'image/png', size: MAX_IMPORT_BYTES + 1 }, 'Use an image smaller than 2.5 MB.'],
    [{ type: 'text/plain', size: 10 }, 'Choose an image file.'],
  ])('%j', (file, problem) => {
    expect(importProblem(file)).toBe(problem)
  })

  it.each([
    ['a 4000 × 3000 photo is cropped to 16:9 and scaled to 1920 × 1080', 4000, 3000, 1920, 1080],
    ['a tall picture keeps its centre band', 1080, 4000, 1080, 608],
    ['a small picture is never enlarged', 640, 360, 640, 360],
  ])('%s', (_case, width, height, storedWidth, storedHeight) => {
    const plan = cropPlan(width, height)
    expect([plan.width, plan.height]).toEqual([storedWidth, storedHeight])
    expect(plan.sourceWidth / plan.sourceHeight).toBeCloseTo(16 / 9)
    expect(plan.sourceX * 2 + plan.sourceWidth).toBeCloseTo(width)
  })
})
