import { beforeEach, describe, expect, it } from 'vitest'
import {
  forgetUpdateReturnRoute,
  isAcceptableReturnRoute,
  rememberUpdateReturnRoute,
  takeUpdateReturnRoute,
} from '@/router/returnRoute'

const KEY = 'kovalin:update-return-route'

beforeEach(() => localStorage.clear())

describe('update return route', () => {
  it.each([
    ['/bible', true],
    ['/plans/7?tab=days', true],
    ['/', true],
    ['//evil.example', false],
    ['/presenter-display', false],
    ['/presenter-display?x=1', false],
    ['bible', false],
    ['', false],
  ])('%j acceptable: %s', (path, acceptable) => {
    expect(isAcceptableReturnRoute(path)).toBe(acceptable)
  })

  it.each([
    ['/bible', '/bible'],
    ['//evil.example', null],
    ['/presenter-display?x=1', null],
    ['settings', null],
  ])('taking a stored %j gives %j and removes the key', (stored, taken) => {
    localStorage.setItem(KEY, stored)
    expect(takeUpdateReturnRoute()).toBe(taken)
    expect(localStorage.getItem(KEY)).toBeNull()
  })

  it('remembers only acceptable paths and forgets on request', () => {
    rememberUpdateReturnRoute('//evil.example')
    expect(localStorage.getItem(KEY)).toBeNull()
    rememberUpdateReturnRoute('/notes')
    expect(localStorage.getItem(KEY)).toBe('/notes')
    forgetUpdateReturnRoute()
    expect(localStorage.getItem(KEY)).toBeNull()
  })
})
