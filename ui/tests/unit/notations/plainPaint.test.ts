import { describe, expect, it } from 'vitest'
import { isPlainPaint } from '@/utils/plainPaint'
import paintCases from '../../../../data/plain-paint-cases.json'

// The account service runs the same table against the deck posts it accepts.
describe('plain paint', () => {
  it.each(paintCases as [string, boolean][])('%j is plain paint: %s', (value, paint) => {
    expect(isPlainPaint(value)).toBe(paint)
  })
})
