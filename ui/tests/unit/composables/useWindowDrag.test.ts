import { afterEach, describe, expect, it, vi } from 'vitest'
import { installScriptedHost, removeScriptedHost } from '../components/shell/scriptedHost'

async function loadDrag() {
  vi.resetModules()
  const { useWindowDrag } = await import('@/composables/useWindowDrag')
  return useWindowDrag()
}

function mousedownOn(html: string, button = 0): MouseEvent {
  document.body.innerHTML = `<header class="region">${html}</header>`
  const target = document.querySelector('[data-target]') ?? document.querySelector('.region')
  const event = new MouseEvent('mousedown', { button, bubbles: true, cancelable: true })
  Object.defineProperty(event, 'target', { value: target })
  return event
}

afterEach(() => {
  removeScriptedHost()
  document.body.innerHTML = ''
})

describe('window drag regions', () => {
  it.each([
    ['the bare region', '', 0, ['start_window_drag']],
    ['a heading inside it', '<h1 data-target>Bible</h1>', 0, ['start_window_drag']],
    ['a button', '<button data-target>Close</button>', 0, []],
    ['an icon inside a link', '<a href="#/"><svg data-target></svg></a>', 0, []],
    ['a no-drag area', '<nav data-no-drag><span data-target>Bible</span></nav>', 0, []],
    ['the region with the right button', '', 2, []],
  ])('a press on %s drags: %j', async (_case, html, button, invoked) => {
    const host = installScriptedHost({ start_window_drag: () => null })
    const { onDragRegionMousedown } = await loadDrag()
    onDragRegionMousedown(mousedownOn(html, button))
    await Promise.resolve()
    expect(host.invoked).toEqual(invoked)
  })

  it('does nothing outside the desktop shell', async () => {
    const { isDesktopShell, onDragRegionMousedown } = await loadDrag()
    const event = mousedownOn('')
    onDragRegionMousedown(event)
    expect(isDesktopShell).toBe(false)
    expect(event.defaultPrevented).toBe(false)
  })
})
