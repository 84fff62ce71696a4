import { describe, expect, it } from 'vitest'
import { isPresenterDisplayLocation } from '@/router/presenterDisplay'
import { isAcceptableReturnRoute } from '@/router/returnRoute'
import { applyRootMarkers } from '@/bootstrap'

const cases: [string, boolean][] = [
  ['#/presenter-display', true],
  ['/presenter-display', true],
  ['#/presenter-display?monitor=1', true],
  ['/presenter-display?monitor=1', true],
  ['#/presenter-display/', true],
  ['#/presenter-display#section', true],
  ['#/stage-display', true],
  ['/stage-display/', true],
  ['#/stage-display?mode=tablet', true],
  ['#/stage', false],
  ['#/stage-displays', false],
  ['#/presenter', false],
  ['#/presenter-displays', false],
  ['#/presenter-display-old', false],
  ['#/bible?from=/presenter-display', false],
  ['#//presenter-display', false],
  ['', false],
  ['#/', false],
]

describe('the display window', () => {
  it.each(cases)('%j is the display window: %s', (location, expected) => {
    expect(isPresenterDisplayLocation(location)).toBe(expected)
  })

  // Each place that asks must give the one answer.
  it.each(cases.filter(([location]) => location.startsWith('#')))(
    'the root marker for %j follows it (%s)',
    (hash, expected) => {
      const root = document.createElement('html')
      applyRootMarkers(root, null, { isDesktopShell: false, isMac: false, isWindows: false, hash })
      expect(root.classList.contains('is-presenter-display')).toBe(expected)
    },
  )

  it.each(cases.filter(([location]) => location.startsWith('/') && !location.startsWith('//')))(
    'a return route %j is refused exactly when it is the display window (%s)',
    (path, isDisplay) => {
      expect(isAcceptableReturnRoute(path)).toBe(!isDisplay)
    },
  )
})
