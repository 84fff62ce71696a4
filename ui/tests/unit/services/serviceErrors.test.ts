import { AxiosError, AxiosHeaders } from 'axios'
import { afterEach, describe, expect, it, vi } from 'vitest'
import {
  isNetworkError,
  responseStatus,
  serviceErrorDescription,
  serviceErrorText,
} from '@/services/serviceErrors'

function clientError(options: {
  code?: string
  request?: boolean
  status?: number
  body?: unknown
}) {
  const config = { headers: new AxiosHeaders() }
  const response =
    options.status === undefined
      ? undefined
      : { status: options.status, data: options.body, statusText: '', headers: {}, config }
  return new AxiosError('failed', options.code, config, options.request ? {} : undefined, response)
}

function setOnline(online: boolean) {
  vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(online)
}

afterEach(() => vi.restoreAllMocks())

describe('isNetworkError', () => {
  it.each([
    ['not an error object', 'ERR_NETWORK', true, false],
    ['null', null, true, false],
    ['an answered 500', clientError({ status: 500, request: true }), true, false],
    ['an answered 503 while offline', clientError({ status: 503, request: true }), false, false],
    ['a sent request without answer', clientError({ request: true, code: 'ERR_BAD' }), true, true],
    ['ERR_NETWORK', clientError({ code: 'ERR_NETWORK' }), true, true],
    ['ECONNABORTED (time-out)', clientError({ code: 'ECONNABORTED' }), true, true],
    ['another code, online', clientError({ code: 'ERR_BAD_OPTION' }), true, false],
    ['another code, offline', clientError({ code: 'ERR_BAD_OPTION' }), false, true],
    ['a plain Error while offline', new Error('x'), false, true],
  ])('%s → %s', (_case, error, online, expected) => {
    setOnline(online)
    expect(isNetworkError(error)).toBe(expected)
  })
})

describe('service error texts', () => {
  it.each([
    [{ description: 'Email taken', title: 'Conflict' }, 'Email taken', 'Email taken'],
    [{ title: 'Conflict' }, 'Conflict', null],
    [{ description: 7, title: 'Conflict' }, 'Conflict', null],
    [['description'], null, null],
    ['plain text', null, null],
    [undefined, null, null],
  ])('body %j gives text %j and description %j', (body, text, description) => {
    const error = clientError({ status: 409, body })
    expect(serviceErrorText(error)).toBe(text)
    expect(serviceErrorDescription(error)).toBe(description)
    expect(responseStatus(error)).toBe(409)
  })

  it('has no status without an answer', () => {
    expect(responseStatus(clientError({ code: 'ERR_NETWORK' }))).toBeNull()
    expect(responseStatus(new Error('x'))).toBeNull()
  })
})
