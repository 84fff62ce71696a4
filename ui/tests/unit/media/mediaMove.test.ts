import { afterEach, describe, expect, it } from 'vitest'
import { movePicturesOf, referencedMediaHashes } from '@/services/media.service'
import { readStorage, writeStorage } from '@/storage'

const PNG = 'data:image/png;base64,iVBORw0KGgo='
const JPEG = 'data:image/jpeg;base64,/9j/4AAQ'
const addressOf = (dataUrl: string) =>
  `kovalin://app/media/${(dataUrl === PNG ? 'a' : 'b').repeat(64)}`

afterEach(() => localStorage.clear())

describe('moving pictures out of a record', () => {
  it('rewrites every data URL of the record to its address', async () => {
    writeStorage('kovalin:decks', JSON.stringify([{ bg: PNG }, { bg: JPEG }, { bg: PNG }]))
    const stored: string[] = []
    await movePicturesOf('kovalin:decks', (dataUrl) => {
      stored.push(dataUrl)
      return Promise.resolve(addressOf(dataUrl))
    })
    expect(stored).toEqual([PNG, JPEG])
    expect(JSON.parse(readStorage('kovalin:decks') ?? '')).toEqual([
      { bg: addressOf(PNG) },
      { bg: addressOf(JPEG) },
      { bg: addressOf(PNG) },
    ])
    expect(referencedMediaHashes()).toEqual(['a'.repeat(64), 'b'.repeat(64)])
  })

  it('keeps a picture the store refused inside the record', async () => {
    const record = JSON.stringify([{ bg: PNG }, { bg: JPEG }])
    writeStorage('kovalin:decks', record)
    await movePicturesOf('kovalin:decks', (dataUrl) =>
      dataUrl === JPEG
        ? Promise.reject(new Error('disk full'))
        : Promise.resolve(addressOf(dataUrl)),
    )
    expect(JSON.parse(readStorage('kovalin:decks') ?? '')).toEqual([
      { bg: addressOf(PNG) },
      { bg: JPEG },
    ])
  })

  it('leaves a record without pictures untouched', async () => {
    writeStorage('kovalin:settings', '{"theme":"dark"}')
    await movePicturesOf('kovalin:settings', () => Promise.reject(new Error('never asked')))
    expect(readStorage('kovalin:settings')).toBe('{"theme":"dark"}')
  })
})
