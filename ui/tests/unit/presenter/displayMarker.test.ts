import { readFileSync } from 'node:fs'
import { resolve } from 'node:path'
import { runInNewContext } from 'node:vm'
import { describe, expect, it } from 'vitest'
import { isPresenterDisplayLocation } from '@/router/presenterDisplay'

// The test runner starts in the UI folder.
const fromUi = (file: string) => resolve(process.cwd(), file)
const markerSource = readFileSync(fromUi('public/display-marker.js'), 'utf8')

/** Runs the pre-paint script for a window at `hash`; answers whether it marked the root. */
function marksRoot(hash: string): boolean {
  const root = document.createElement('html')
  runInNewContext(markerSource, {
    window: { location: { hash } },
    document: { documentElement: root },
  })
  return root.classList.contains('is-presenter-display')
}

describe('the pre-paint display marker', () => {
  it.each([
    '#/presenter-display',
    '#/presenter-display/',
    '#/presenter-display?monitor=1',
    '#/presenter-display#section',
    '#/stage-display',
    '#/stage-display/',
    '#/stage-displays',
    '#/presenter',
    '#/presenter-displays',
    '#/presenter-display-old',
    '#/bible?from=/presenter-display',
    '#//presenter-display',
    '#presenter-display',
    '#/',
    '',
  ])('gives the app’s answer for %j', (hash) => {
    expect(marksRoot(hash)).toBe(isPresenterDisplayLocation(hash))
  })

  it('is loaded by the document before its app bundle', () => {
    const html = readFileSync(fromUi('index.html'), 'utf8')
    const marker = html.indexOf('<script src="/display-marker.js"></script>')
    expect(marker).toBeGreaterThan(-1)
    expect(marker).toBeLessThan(html.indexOf('type="module"'))
  })
})
