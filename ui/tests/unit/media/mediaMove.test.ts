import { afterEach, describe, expect, it, vi } from 'vitest'
import {
  movePicturesOf,
  referencedMediaHashes,
  withStoredPicturesInline,
} from '@/services/media.service'
import { readStorage, writeStorage } from '@/storage'

const PNG = 'data:image/png;base64,iVBORw0KGgo='
const JPEG = 'data:image/jpeg;base64,/9j/4AAQ'
const addressOf = (dataUrl: string) =>
  `kovalin://app/media/${(dataUrl === PNG ? 'a' : 'b').repeat(64)}`

afterEach(() => {
  localStorage.clear()
  vi.unstubAllGlobals()
})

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

describe('pictures of a deck that leaves the device', () => {
  // The media scheme answers only inside the desktop app: its answers are played here.
  const servePictures = (pictures: Record<string, Uint8Array<ArrayBuffer>>) =>
    vi.stubGlobal('fetch', (address: string) => {
      const bytes = pictures[address]
      return Promise.resolve({
        ok: bytes !== undefined,
        blob: () => Promise.resolve(new Blob(bytes ? [bytes] : [], { type: 'image/png' })),
      })
    })

  it('go inline as data URLs', async () => {
    servePictures({
      [addressOf(PNG)]: Uint8Array.from(atob('iVBORw0KGgo='), (c) => c.charCodeAt(0)),
    })
    const deck = { slides: [{ background: { type: 'image', value: addressOf(PNG) } }] }
    expect(await withStoredPicturesInline(deck)).toEqual({
      slides: [{ background: { type: 'image', value: PNG } }],
    })
  })

  it('refuse to leave when a picture is missing', async () => {
    servePictures({})
    await expect(withStoredPicturesInline({ value: addressOf(JPEG) })).rejects.toThrow(
      'A picture of the deck is missing on this device.',
    )
  })
})
