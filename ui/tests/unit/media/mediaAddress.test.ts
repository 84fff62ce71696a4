import { describe, expect, it } from 'vitest'
import {
  isMediaAddress,
  mediaHashesIn,
  pictureDataUrlsIn,
  withAddresses,
  withPicturesInline,
} from '@/utils/mediaAddress'
import { isImageSource } from '@/utils/notationBackground'

const HASH = 'a'.repeat(64)
const OTHER = '0123456789abcdef'.repeat(4)
const ADDRESS = `kovalin://app/media/${HASH}`
const PNG = 'data:image/png;base64,iVBORw0KGgo='

describe('media addresses', () => {
  it.each([
    [ADDRESS, true],
    [`kovalin://app/media/${'A'.repeat(64)}`, false],
    [`kovalin://app/media/${'a'.repeat(63)}`, false],
    [`${ADDRESS}/x`, false],
    [`kovalin://app/media/../${HASH}`, false],
    [`https://example.org/media/${HASH}`, false],
  ])('%s is a media address: %s', (value, expected) => {
    expect(isMediaAddress(value)).toBe(expected)
  })

  it('lets a slide background point at a stored picture', () => {
    expect(isImageSource(ADDRESS)).toBe(true)
    expect(isImageSource(`${ADDRESS}")`)).toBe(false)
  })

  it('finds each hash a record refers to once', () => {
    const record = JSON.stringify({
      slides: [
        { value: ADDRESS },
        { value: ADDRESS },
        { css: `url("kovalin://app/media/${OTHER}")` },
      ],
    })
    expect(mediaHashesIn(record)).toEqual([HASH, OTHER])
  })

  it('finds data URLs and replaces them by their addresses, leaving unknown ones', () => {
    const gif = 'data:image/gif;base64,R0lGODlh'
    const record = JSON.stringify([{ value: PNG }, { value: gif }, { value: PNG }])
    expect(pictureDataUrlsIn(record)).toEqual([PNG, gif])
    const moved = withAddresses(record, new Map([[PNG, ADDRESS]]))
    expect(JSON.parse(moved)).toEqual([{ value: ADDRESS }, { value: gif }, { value: ADDRESS }])
  })

  it('puts pictures back inline by hash', () => {
    const record = JSON.stringify({ a: ADDRESS, b: `kovalin://app/media/${OTHER}` })
    expect(JSON.parse(withPicturesInline(record, new Map([[HASH, PNG]])))).toEqual({
      a: PNG,
      b: `kovalin://app/media/${OTHER}`,
    })
  })
})
