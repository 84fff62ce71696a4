import { describe, expect, it } from 'vitest'
import {
  fallbackMonitor,
  monitorsFromShell,
  preselectedMonitorIndex,
  stageMonitorIndex,
  type DisplayMonitor,
} from '@/utils/displayMonitors'
import {
  isSlideIndex,
  nextStep,
  progressPercent,
  readDisplayState,
  readDisplayStep,
  readReadyNotice,
  startPosition,
  verseToPush,
} from '@/utils/presenterSlides'
import { MEETING_SUMMARY, verse } from '../../support/presenterSlides'

describe('presentation rules', () => {
  it.each([
    [5, 7.9, 4],
    [5, -3, 0],
    [5, 2.7, 2],
    [5, -0.5, 0],
    [0, 3, 0],
    [3, Number.NaN, 0],
    [3, Number.POSITIVE_INFINITY, 0],
  ])('%i slides from start index %d begin at %i', (count, start, expected) => {
    expect(startPosition(count, start)).toBe(expected)
  })

  it.each([
    [0, 4, 25],
    [3, 4, 100],
    [0, 3, 100 / 3],
    [0, 0, 0],
  ])('progress at %i of %i slides is %d', (index, count, expected) => {
    expect(progressPercent(index, count)).toBeCloseTo(expected, 12)
  })

  it.each([
    [true, 4, 5, 'unblank'],
    [true, 0, 0, 'unblank'],
    [false, 3, 5, 'move'],
    [false, 4, 5, 'none'],
    [false, 0, 0, 'none'],
  ] as const)('next when blanked=%s at %i of %i: %s', (blanked, index, count, expected) => {
    expect(nextStep(blanked, index, count)).toBe(expected)
  })

  it.each([
    [0, 3, true],
    [2, 3, true],
    [3, 3, false],
    [-1, 3, false],
    [1.5, 3, false],
  ])('index %d of %i slides is a slide: %s', (index, count, expected) => {
    expect(isSlideIndex(index, count)).toBe(expected)
  })

  it.each([
    [verse(1), 'plan-1', false, 'Genesis.1.1'],
    [verse(1), null, false, null],
    [verse(1), '', false, null],
    [verse(1), 'plan-1', true, null],
    [null, 'plan-1', false, null],
    [{ ...MEETING_SUMMARY, verseRef: 'notation-a' }, 'plan-1', false, null],
  ])('hub push of %j in plan %j offline=%s: %j', (slide, planId, offline, expected) => {
    expect(verseToPush({ slide, planId, offline })).toBe(expected)
  })
})

describe('received display messages', () => {
  const good = {
    type: 'state',
    version: 3,
    slides: [verse(1)],
    currentIndex: 0,
    isBlanked: false,
    textHidden: false,
    planId: null,
  }

  it.each([
    ['a state', good, true],
    ['a state with a plan', { ...good, planId: 'p' }, true],
    ['an empty state', { ...good, slides: [] }, true],
    ['a ready notice', { type: 'ready' }, false],
    ['no slides list', { ...good, slides: 'x' }, false],
    ['a slide of unknown kind', { ...good, slides: [{ ...verse(1), source: 'video' }] }, false],
    ['a fractional index', { ...good, currentIndex: 0.5 }, false],
    ['a blank flag that is text', { ...good, isBlanked: 'no' }, false],
    ['no text-hidden flag', { ...good, textHidden: undefined }, false],
    ['a numeric plan', { ...good, planId: 3 }, false],
    ['no version', { ...good, version: undefined }, false],
    ['a version that is text', { ...good, version: '3' }, false],
    ['null', null, false],
  ])('%s is applied: %s', (_name, message, applied) => {
    expect(readDisplayState(message) !== null).toBe(applied)
  })

  const step = { type: 'position', version: 3, currentIndex: 1, isBlanked: true, textHidden: false }

  it.each([
    ['a step', step, true],
    ['a step that carries more', { ...step, slides: [verse(1)] }, true],
    ['a state', good, false],
    ['a step without version', { ...step, version: null }, false],
    ['a fractional index', { ...step, currentIndex: 1.5 }, false],
    ['a blank flag that is a number', { ...step, isBlanked: 1 }, false],
    ['a text-hidden flag that is text', { ...step, textHidden: 'yes' }, false],
    ['null', null, false],
  ])('%s is a step: %s', (_name, message, isStep) => {
    expect(readDisplayStep(message)).toEqual(isStep ? step : null)
  })

  it.each([
    [{ type: 'ready' }, true],
    [{ type: 'closed' }, false],
    [{ type: 'state' }, false],
    ['ready', false],
    [null, false],
  ])('%j is a ready notice: %s', (message, expected) => {
    expect(readReadyNotice(message)).toBe(expected)
  })
})

describe('monitors', () => {
  const monitor = (name: string, isPrimary: boolean): DisplayMonitor => ({
    name,
    width: 1920,
    height: 1080,
    scaleFactor: 1,
    isPrimary,
  })

  it.each([
    ['one monitor', [monitor('A', true)], 0, 0],
    ['primary first', [monitor('A', true), monitor('B', false)], 0, 1],
    ['primary listed second', [monitor('A', false), monitor('B', true)], 0, 0],
    ['primary last of three', [monitor('A', false), monitor('B', false), monitor('C', true)], 0, 0],
    ['no primary known', [monitor('A', false), monitor('B', false)], 0, 1],
    ['every monitor primary', [monitor('A', true), monitor('B', true)], 0, 1],
    ['a kept choice', [monitor('A', true), monitor('B', false), monitor('C', false)], 2, 2],
    ['a choice past the end', [monitor('A', true), monitor('B', false)], 5, 1],
    ['a choice past the end of one', [monitor('A', true)], 3, 0],
  ])('%s: selection %i becomes %i', (_name, monitors, selected, expected) => {
    expect(preselectedMonitorIndex(monitors, selected)).toBe(expected)
  })

  const [operator, projector, confidence] = [
    monitor('Operator', true),
    monitor('Projector', false),
    monitor('Confidence', false),
  ]
  it.each([
    ['one monitor: the operator’s own', [operator], 0, null, 0],
    ['two: the operator’s own, beside the controls', [operator, projector], 1, null, 0],
    ['two, the audience on the operator’s: the other', [operator, projector], 0, null, 1],
    ['three: the one nobody uses', [operator, projector, confidence], 1, null, 2],
    ['primary listed last of three', [projector, confidence, operator], 0, null, 1],
    ['a kept choice', [operator, projector, confidence], 1, 1, 1],
    ['a choice past the end', [operator, projector], 1, 4, 0],
  ])('the stage’s monitor, %s', (_name, monitors, audience, chosen, expected) => {
    expect(stageMonitorIndex(monitors, audience, chosen)).toBe(expected)
  })

  it.each([
    [{}, { width: 1920, height: 1080, scaleFactor: 1 }],
    [
      { width: 2560, height: 1440, devicePixelRatio: 2 },
      { width: 2560, height: 1440, scaleFactor: 2 },
    ],
    [
      { width: 0, height: Number.NaN },
      { width: 1920, height: 1080, scaleFactor: 1 },
    ],
  ])('the fallback entry for screen %j', (screen, expected) => {
    expect(fallbackMonitor(screen)).toEqual({
      name: 'Primary Display',
      isPrimary: true,
      ...expected,
    })
  })

  it('monitors from the window interface are named and the first is primary', () => {
    expect(
      monitorsFromShell([
        { name: 'HDMI-1', width: 1920, height: 1080, scaleFactor: 1 },
        { name: null, width: 1280, height: 720, scaleFactor: 1.5 },
      ]),
    ).toEqual([
      { name: 'HDMI-1', width: 1920, height: 1080, scaleFactor: 1, isPrimary: true },
      { name: 'Monitor 2', width: 1280, height: 720, scaleFactor: 1.5, isPrimary: false },
    ])
  })
})
