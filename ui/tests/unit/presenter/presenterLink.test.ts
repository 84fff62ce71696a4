import { afterEach, describe, expect, it, vi } from 'vitest'
import {
  openDisplayLink,
  openOperatorLink,
  type DisplayLink,
  type OperatorLink,
  type OperatorSnapshot,
} from '@/stores/presenterLink'
import type { PresenterStep } from '@/utils/presenterKeys'
import type { DisplayStep, PresenterDisplayState, PresenterSlide } from '@/utils/presenterSlides'
import { MEETING_SUMMARY, verses } from '../../support/presenterSlides'

const openEnds: { close(): void }[] = []
afterEach(() => openEnds.splice(0).forEach((end) => end.close()))

/** A plain channel end that records what crosses the channel and can post as either side. */
function wire() {
  const channel = new BroadcastChannel('kovalin:presenter-display')
  const heard: unknown[] = []
  channel.onmessage = (event: MessageEvent<unknown>) => heard.push(event.data)
  openEnds.push(channel)
  return {
    heard,
    post: (message: unknown) => channel.postMessage(message),
    /** Waits until `count` messages have crossed, then answers them. */
    async received(count: number) {
      await vi.waitFor(() => expect(heard.length).toBeGreaterThanOrEqual(count))
      return heard
    },
  }
}

/** The operator's end over a presentation the test changes at will. */
function operator(slides: PresenterSlide[] = verses(3)) {
  const shown: OperatorSnapshot = {
    slides,
    currentIndex: 0,
    isBlanked: false,
    textHidden: false,
    planId: 'plan-1',
  }
  const steps: PresenterStep[] = []
  const link: OperatorLink = openOperatorLink(
    () => shown,
    (step) => steps.push(step),
  )
  openEnds.push(link)
  return { link, shown, steps }
}

/** The display's end, recording what it applies. */
function display() {
  const states: PresenterDisplayState[] = []
  const steps: DisplayStep[] = []
  const link: DisplayLink = openDisplayLink({
    onState: (state) => states.push(state),
    onStep: (step) => steps.push(step),
  })
  openEnds.push(link)
  return { link, states, steps }
}

const byteSize = (message: unknown) => new TextEncoder().encode(JSON.stringify(message)).length

describe('the operator end', () => {
  it('answers a ready notice with the full state under its version', async () => {
    const { shown } = operator()
    const channel = wire()
    channel.post({ type: 'ready' })
    const [state] = await channel.received(1)
    expect(state).toEqual({
      type: 'state',
      version: expect.any(Number),
      slides: verses(3),
      currentIndex: 0,
      isBlanked: false,
      textHidden: false,
      planId: 'plan-1',
    })
    expect((state as PresenterDisplayState).slides[0]).not.toBe(shown.slides[0])
  })

  it('sends new slides once under a new version, and steps without them', async () => {
    const { link, shown } = operator()
    const channel = wire()
    link.sendSlides()
    shown.currentIndex = 2
    shown.isBlanked = true
    link.sendStep()
    const [state, step] = (await channel.received(2)) as [PresenterDisplayState, DisplayStep]
    expect(state).toMatchObject({ type: 'state', slides: verses(3) })
    expect(step).toEqual({
      type: 'position',
      version: state.version,
      currentIndex: 2,
      isBlanked: true,
      textHidden: false,
    })

    link.sendSlides()
    const [, , next] = (await channel.received(3)) as PresenterDisplayState[]
    expect(next!.version).not.toBe(state.version)
  })

  it('keeps a step under 1 KB however large the slides are', async () => {
    const photo = {
      ...MEETING_SUMMARY,
      background: {
        ...MEETING_SUMMARY.background,
        type: 'image' as const,
        value: `data:image/jpeg;base64,${'A'.repeat(200_000)}`,
      },
    }
    const { link } = operator(Array.from({ length: 40 }, () => photo))
    const channel = wire()
    link.sendSlides()
    link.sendStep()
    const [state, step] = await channel.received(2)
    expect(byteSize(state)).toBeGreaterThan(8_000_000)
    expect(byteSize(step)).toBeLessThan(1024)
  })

  it.each<[unknown, PresenterStep[]]>([
    [{ type: 'step', step: 'next' }, ['next']],
    [{ type: 'step', step: 'blank' }, ['blank']],
    [{ type: 'step', step: 'close' }, []],
    [{ type: 'position', version: 1, currentIndex: 0, isBlanked: false, textHidden: false }, []],
  ])('takes %j as the steps %j', async (message, taken) => {
    const { steps } = operator()
    const channel = wire()
    channel.post(message)
    // A ready notice after it marks the end: one sender's messages arrive in order.
    channel.post({ type: 'ready' })
    await channel.received(1)
    expect(steps).toEqual(taken)
  })
})

describe('the display end', () => {
  it('announces itself ready as it opens', async () => {
    const channel = wire()
    display()
    expect(await channel.received(1)).toEqual([{ type: 'ready' }])
  })

  it('asks for the full state on a step of a version it does not hold, then follows', async () => {
    const channel = wire()
    const shown = display()
    await channel.received(1)
    channel.post({
      type: 'position',
      version: 7,
      currentIndex: 1,
      isBlanked: false,
      textHidden: false,
    })
    await channel.received(2)
    expect(channel.heard).toEqual([{ type: 'ready' }, { type: 'ready' }])
    expect(shown.steps).toEqual([])

    const state = {
      type: 'state',
      version: 7,
      slides: verses(3),
      currentIndex: 1,
      isBlanked: false,
      textHidden: false,
      planId: null,
    }
    channel.post(state)
    channel.post({
      type: 'position',
      version: 7,
      currentIndex: 2,
      isBlanked: true,
      textHidden: false,
    })
    channel.post({
      type: 'position',
      version: 6,
      currentIndex: 0,
      isBlanked: false,
      textHidden: false,
    })
    await channel.received(3)
    expect(shown.states).toEqual([state])
    expect(shown.steps).toEqual([
      { type: 'position', version: 7, currentIndex: 2, isBlanked: true, textHidden: false },
    ])
  })

  it('passes its keys on as step requests', async () => {
    const channel = wire()
    const { link } = display()
    link.requestStep('prev')
    expect(await channel.received(2)).toEqual([{ type: 'ready' }, { type: 'step', step: 'prev' }])
  })
})

describe('both ends together', () => {
  it('a display that opens late gets the slides, then each step', async () => {
    const { link, shown } = operator()
    link.sendSlides()
    const late = display()
    await vi.waitFor(() => expect(late.states).toHaveLength(1))
    shown.currentIndex = 1
    link.sendStep()
    await vi.waitFor(() => expect(late.steps).toHaveLength(1))
    expect(late.states[0]).toMatchObject({ slides: verses(3), currentIndex: 0 })
    expect(late.steps[0]).toMatchObject({ currentIndex: 1, isBlanked: false, textHidden: false })
  })
})
