import { mount } from '@vue/test-utils'
import { describe, expect, it, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import { applyRootMarkers, reportUncaughtError, type RootEnvironment } from '@/bootstrap'

const plain: RootEnvironment = { isDesktopShell: false, isMac: false, isWindows: false, hash: '' }

function markersFor(environment: Partial<RootEnvironment>) {
  const root = document.createElement('html')
  const mountElement = document.createElement('div')
  applyRootMarkers(root, mountElement, { ...plain, ...environment })
  return { classes: [...root.classList].sort(), background: mountElement.style.background }
}

describe('root markers', () => {
  it.each<[string, Partial<RootEnvironment>, string[], string]>([
    ['a plain browser', {}, [], ''],
    ['the desktop on a Mac', { isDesktopShell: true, isMac: true }, ['is-desktop', 'is-mac'], ''],
    [
      'the desktop on Windows',
      { isDesktopShell: true, isWindows: true },
      ['is-desktop', 'is-windows'],
      'rgb(2, 6, 23)',
    ],
    ['a browser on Windows', { isWindows: true }, ['is-windows'], ''],
    ['the display window', { hash: '#/presenter-display?x=1' }, ['is-presenter-display'], ''],
    ['another route', { hash: '#/presenter' }, [], ''],
  ])('%s', (_case, environment, classes, background) => {
    expect(markersFor(environment)).toEqual({ classes, background })
  })
})

describe('global error handler', () => {
  it('logs escaping errors with the prefix and keeps the UI running', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => undefined)
    const failing = defineComponent({
      setup() {
        const boom = () => {
          throw new Error('boom')
        }
        return () => h('button', { onClick: boom }, 'press')
      },
    })
    const wrapper = mount(failing, {
      global: { config: { errorHandler: reportUncaughtError } },
    })
    await wrapper.find('button').trigger('click')
    expect(consoleError).toHaveBeenCalledWith(
      '[Kovalin Error]',
      expect.objectContaining({ message: 'boom' }),
      expect.stringContaining('handler'),
    )
    expect(wrapper.find('button').exists()).toBe(true)
  })
})
