import { createPinia, getActivePinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { PresenterStep } from '@/utils/presenterKeys'
import { usePresenterStore } from '@/stores/presenter.store'
import type { DisplayStep, PresenterDisplayState } from '@/utils/presenterSlides'
import { MEETING_SUMMARY, verse, verses } from '../../support/presenterSlides'

/** The display's end of the real channel: every full state and step the operator sends. */
function displayEnd() {
  const channel = new BroadcastChannel('kovalin:presenter-display')
  const states: (PresenterDisplayState | DisplayStep)[] = []
  channel.onmessage = (event: MessageEvent<PresenterDisplayState | DisplayStep>) =>
    states.push(event.data)
  return {
    channel,
    states,
    /** Waits until the published states have crossed the channel. */
    async settle(count: number) {
      await vi.waitFor(() => expect(states.length).toBeGreaterThanOrEqual(count))
      await new Promise((resolve) => setTimeout(resolve, 20))
      return states
    },
  }
}

let display: ReturnType<typeof displayEnd>

beforeEach(() => {
  setActivePinia(createPinia())
  display = displayEnd()
})

afterEach(() => {
  // A store left alive would keep answering on the shared channel.
  usePresenterStore(getActivePinia()).$dispose()
  display.channel.close()
})

describe('loading', () => {
  it('starts empty', () => {
    const presenter = usePresenterStore()
    expect(presenter.session).toEqual({
      planId: null,
      slides: [],
      currentIndex: 0,
      isFullscreen: false,
      displayWindowOpen: false,
      overlayOpen: false,
    })
    expect(presenter.currentSlide).toBeNull()
    expect(presenter.progress).toBe(0)
  })

  it.each([
    [5, 7.9, 4],
    [5, -3, 0],
    [0, 2, 0],
  ])('%i slides from start %d land on %i and are published', async (count, start, index) => {
    const presenter = usePresenterStore()
    presenter.loadSlides(verses(count), null, start)
    expect(presenter.session.currentIndex).toBe(index)
    expect(presenter.currentSlide).toEqual(count ? verse(index + 1) : null)
    const [state] = await display.settle(1)
    expect(state).toEqual({
      type: 'state',
      version: expect.any(Number),
      slides: verses(count),
      currentIndex: index,
      isBlanked: false,
      textHidden: false,
      planId: null,
    })
  })

  it('a notation slide crosses the channel whole, once per load', async () => {
    const presenter = usePresenterStore()
    presenter.loadSlides([MEETING_SUMMARY])
    presenter.next()
    presenter.toggleBlank()
    const [state, step] = await display.settle(2)
    expect(state).toMatchObject({ type: 'state', slides: [MEETING_SUMMARY] })
    expect(step).toEqual({
      type: 'position',
      version: (state as PresenterDisplayState).version,
      currentIndex: 0,
      isBlanked: true,
      textHidden: false,
    })
  })

  it('a second list replaces the first, unblanks and resets clear-on-close', () => {
    const presenter = usePresenterStore()
    presenter.loadSlides(verses(3), null, 0, { clearOnDisplayClose: true })
    presenter.toggleBlank()
    presenter.loadSlides(verses(2), 'plan-1', 1)
    expect(presenter.isBlanked).toBe(false)
    expect(presenter.session.slides).toEqual(verses(2))
    presenter.openOverlay()
    presenter.closeOverlay()
    expect(presenter.session.slides).toEqual(verses(2))
  })

  it.each([
    [{ clearOnDisplayClose: true }, 0],
    [{ clearOnDisplayClose: 1 as unknown as boolean }, 3],
    [{}, 3],
  ])('with options %j closing the display leaves %i slides', (options, left) => {
    const presenter = usePresenterStore()
    presenter.loadSlides(verses(3), 'plan-1', 2, options)
    presenter.openOverlay()
    presenter.closeOverlay()
    expect(presenter.session.slides).toHaveLength(left)
    expect(presenter.session.currentIndex).toBe(left ? 2 : 0)
    expect(presenter.session.planId).toBe(left ? 'plan-1' : null)
    expect(presenter.session.overlayOpen).toBe(false)
  })

  it('clearSlides empties, unblanks and publishes', async () => {
    const presenter = usePresenterStore()
    presenter.loadSlides(verses(3), 'plan-1', 2)
    presenter.toggleBlank()
    presenter.clearSlides()
    expect(presenter.session).toMatchObject({ slides: [], currentIndex: 0, planId: null })
    const states = await display.settle(3)
    expect(states.at(-1)).toMatchObject({ slides: [], currentIndex: 0, isBlanked: false })
  })
})

type Operation = (presenter: ReturnType<typeof usePresenterStore>) => void

describe('moving and blanking', () => {
  it.each<[string, number, boolean, Operation, number, boolean, boolean]>([
    ['next moves', 1, false, (p) => p.next(), 2, false, true],
    ['next on the last slide', 3, false, (p) => p.next(), 3, false, false],
    ['next while blanked only unblanks', 1, true, (p) => p.next(), 1, false, true],
    ['next while blanked on the last slide', 3, true, (p) => p.next(), 3, false, true],
    ['prev moves and unblanks', 2, true, (p) => p.prev(), 1, false, true],
    ['prev on the first slide stays blanked', 0, true, (p) => p.prev(), 0, true, false],
    ['goTo the current slide unblanks', 2, true, (p) => p.goTo(2), 2, false, true],
    ['goTo past the end', 2, false, (p) => p.goTo(4), 2, false, false],
    ['goTo a negative index', 2, false, (p) => p.goTo(-1), 2, false, false],
    ['toggleBlank', 2, false, (p) => p.toggleBlank(), 2, true, true],
  ])(
    '%s (from %i, blanked %s)',
    async (_name, start, blanked, operation, index, isBlanked, publishes) => {
      const presenter = usePresenterStore()
      presenter.loadSlides(verses(4), null, start)
      if (blanked) presenter.toggleBlank()
      await display.settle(blanked ? 2 : 1)
      const before = display.states.length
      operation(presenter)
      expect(presenter.session.currentIndex).toBe(index)
      expect(presenter.isBlanked).toBe(isBlanked)
      if (publishes) {
        const states = await display.settle(before + 1)
        expect(states.at(-1)).toMatchObject({ currentIndex: index, isBlanked })
      } else {
        await new Promise((resolve) => setTimeout(resolve, 30))
        expect(display.states).toHaveLength(before)
      }
    },
  )

  it.each<[string, PresenterStep[], boolean, boolean]>([
    ['clear text', ['clearText'], false, true],
    ['clear text, then blank: the blank replaces it', ['clearText', 'blank'], true, false],
    ['blank, then clear text: the clear replaces it', ['blank', 'clearText'], false, true],
    ['clear text twice shows the text again', ['clearText', 'clearText'], false, false],
    ['next on cleared text shows it, without moving', ['clearText', 'next'], false, false],
  ])('%s', async (_name, steps, isBlanked, textHidden) => {
    const presenter = usePresenterStore()
    presenter.loadSlides(verses(3), null, 1)
    for (const step of steps) presenter.takeStep(step)
    expect(presenter.session.currentIndex).toBe(1)
    expect({ isBlanked: presenter.isBlanked, textHidden: presenter.textHidden }).toEqual({
      isBlanked,
      textHidden,
    })
    const states = await display.settle(1 + steps.length)
    expect(states.at(-1)).toMatchObject({ currentIndex: 1, isBlanked, textHidden })
  })

  it('toggleBlank works without slides', () => {
    const presenter = usePresenterStore()
    presenter.toggleBlank()
    expect(presenter.isBlanked).toBe(true)
  })

  it('pushes the verse of a plan after each move, not after a load', () => {
    const push = vi.fn(() => Promise.reject(new Error('hub down')))
    const presenter = usePresenterStore()
    presenter.setVersePush(push)
    presenter.loadSlides(verses(3), 'plan-1')
    presenter.next()
    presenter.goTo(0)
    presenter.loadSlides(verses(3))
    presenter.next()
    expect(push.mock.calls).toEqual([
      ['plan-1', 'Genesis.1.2'],
      ['plan-1', 'Genesis.1.1'],
    ])
  })
})

describe('outside the desktop shell', () => {
  it('opening the display opens the overlay, unblanked, and publishes', async () => {
    const presenter = usePresenterStore()
    presenter.loadSlides(verses(2))
    presenter.toggleBlank()
    await presenter.openDisplayWindow(1)
    expect(presenter.session).toMatchObject({ overlayOpen: true, displayWindowOpen: false })
    expect(presenter.isBlanked).toBe(false)
    const states = await display.settle(3)
    expect(states.at(-1)).toMatchObject({ isBlanked: false })
  })

  it('a closed message on the channel ends nothing: only the host says a display went', async () => {
    const presenter = usePresenterStore()
    presenter.loadSlides(verses(2))
    await presenter.openDisplayWindow()
    presenter.toggleBlank()
    display.channel.postMessage({ type: 'closed' })
    // The ready notice after it marks the end: its answer comes once both were read.
    display.channel.postMessage({ type: 'ready' })
    await vi.waitFor(() => expect(display.states.at(-1)).toMatchObject({ type: 'state' }))
    expect(presenter.session.overlayOpen).toBe(true)
    expect(presenter.isBlanked).toBe(true)
  })

  it.each([3, 0])(
    'a ready notice with %i slides is answered with the full state',
    async (count) => {
      const presenter = usePresenterStore()
      presenter.loadSlides(verses(count), null, 1)
      presenter.toggleBlank()
      await display.settle(2)
      display.channel.postMessage({ type: 'ready' })
      const states = await display.settle(3)
      expect(states[2]).toEqual({ ...states[0], isBlanked: true })
    },
  )

  it('the mirror takes a state as received but never a plan', () => {
    const presenter = usePresenterStore()
    presenter.applyDisplayState({
      type: 'state',
      version: 4,
      slides: verses(3),
      currentIndex: 2,
      isBlanked: true,
      textHidden: false,
      planId: 'plan-1',
    })
    expect(presenter.session).toMatchObject({ slides: verses(3), currentIndex: 2, planId: null })
    expect(presenter.isBlanked).toBe(true)
  })
})

/** The display window's copy of the store, showing three verses at `currentIndex`. */
function mirrorShowing(currentIndex: number) {
  const mirror = usePresenterStore()
  mirror.becomeMirror()
  mirror.applyDisplayState({
    type: 'state',
    version: 4,
    slides: verses(3),
    currentIndex,
    isBlanked: false,
    textHidden: false,
    planId: null,
  })
  return mirror
}

describe("the display's step requests", () => {
  it.each([
    [{ type: 'step', step: 'next' }, 2, false],
    [{ type: 'step', step: 'prev' }, 0, false],
    [{ type: 'step', step: 'blank' }, 1, true],
  ])('the operator takes %j', async (request, index, blanked) => {
    const presenter = usePresenterStore()
    presenter.loadSlides(verses(3), null, 1)
    display.channel.postMessage(request)
    await vi.waitFor(() => expect(display.states.length).toBeGreaterThanOrEqual(2))
    expect(presenter.session.currentIndex).toBe(index)
    expect(presenter.isBlanked).toBe(blanked)
    expect(display.states.at(-1)).toMatchObject({ currentIndex: index, isBlanked: blanked })
  })

  it('a mirror neither takes them nor answers ready notices', async () => {
    const mirror = mirrorShowing(1)
    // The operator's store lives in its own window; its answer marks the messages as read.
    const operatorPinia = createPinia()
    const operator = usePresenterStore(operatorPinia)
    try {
      operator.loadSlides(verses(3))
      await display.settle(1)
      display.channel.postMessage({ type: 'step', step: 'next' })
      display.channel.postMessage({ type: 'ready' })
      const messages = await display.settle(3)
      expect(messages.map((message) => message.type)).toEqual(['state', 'position', 'state'])
      expect(operator.session.currentIndex).toBe(1)
      expect(mirror.session.currentIndex).toBe(1)
      expect(mirror.session.slides).toEqual(verses(3))
    } finally {
      operator.$dispose()
    }
  })

  it('the mirror follows a step on the slides it holds', () => {
    const mirror = mirrorShowing(0)
    mirror.applyDisplayStep({ currentIndex: 2, isBlanked: false, textHidden: true })
    expect(mirror.session).toMatchObject({ slides: verses(3), currentIndex: 2 })
    expect({ blanked: mirror.isBlanked, textHidden: mirror.textHidden }).toEqual({
      blanked: false,
      textHidden: true,
    })
  })
})
