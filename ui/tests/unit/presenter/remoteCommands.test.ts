import { describe, expect, it } from 'vitest'
import type { LiveStatus } from '@/utils/liveStatus'
import { gotoIndex, readRemoteRequest } from '@/utils/remoteCommands'

describe('reading a remote action', () => {
  it.each([
    [{ requestId: 'r', action: 'next' }, { command: { action: 'next' } }],
    [{ requestId: 'r', action: 'previous' }, { command: { action: 'previous' } }],
    [{ requestId: 'r', action: 'blank' }, { command: { action: 'blank', state: 'toggle' } }],
    [
      { requestId: 'r', action: 'blank', state: 'on' },
      { command: { action: 'blank', state: 'on' } },
    ],
    [
      { requestId: 'r', action: 'blank', state: 'dim' },
      { error: 'Blank takes the state "on", "off" or "toggle".' },
    ],
    [
      { requestId: 'r', action: 'goto', item: 2 },
      { command: { action: 'goto', item: 2, slide: 0 } },
    ],
    [
      { requestId: 'r', action: 'goto', item: -1, slide: 0 },
      { error: 'Go to needs an item number (0 is the first item).' },
    ],
    [
      { requestId: 'r', action: 'goto', item: 1, slide: 1.5 },
      { error: 'Go to needs a slide number (0 is the first slide).' },
    ],
    [
      { requestId: 'r', action: 'message', text: 'Two minutes' },
      { command: { action: 'message', text: 'Two minutes' } },
    ],
    [{ requestId: 'r', action: 'message', text: 5 }, { error: 'The stage message must be text.' }],
    [{ requestId: 'r', action: 'reboot' }, { error: '"reboot" is not an action Kovalin knows.' }],
  ])('%j', (payload, expected) => {
    expect(readRemoteRequest(payload)).toEqual({ requestId: 'r', ...expected })
  })

  it('cannot answer a payload without a request id', () => {
    expect(readRemoteRequest({ action: 'next' })).toBeNull()
    expect(readRemoteRequest('next')).toBeNull()
  })
})

describe('the slide a go-to reaches', () => {
  const status = (items: number[], slideCount = 1): LiveStatus => ({
    live: true,
    serviceName: items.length ? 'Sunday' : null,
    startedAt: null,
    items: items.map((slideCount, index) => ({
      index,
      title: `Item ${index}`,
      kind: 'song',
      slideCount,
    })),
    item: null,
    slide: { index: 0, count: slideCount, heading: '', text: '' },
    next: null,
    blanked: false,
    textHidden: false,
    message: '',
  })

  it.each([
    ['the first item', status([4, 2, 1]), 0, 0, 0],
    ['a slide inside the second item', status([4, 2, 1]), 1, 1, 5],
    ['the last item', status([4, 2, 1]), 2, 0, 6],
    ['an item past the end', status([4, 2, 1]), 3, 0, 'There is no item 3.'],
    ['a slide past its item', status([4, 2, 1]), 1, 2, 'Item 1 has no slide 2.'],
    ['an item without slides', status([4, 0, 1]), 1, 0, 'Item 1 has no slides.'],
    ['a presentation without a service, as item 0', status([], 5), 0, 3, 3],
    ['a presentation without a service, item 1', status([], 5), 1, 0, 'There is no item 1.'],
    ['nothing live', { ...status([]), live: false, slide: null }, 0, 0, 'Nothing is live.'],
  ])('%s', (_case, live, item, slide, expected) => {
    expect(gotoIndex(live, item, slide)).toEqual(expected)
  })
})
