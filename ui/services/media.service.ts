/**
 * Pictures in the host's media store. Records keep only the picture's app address; the bytes
 * are stored once, by hash, outside local storage and its quota.
 */
import { currentWindowLabel, invoke, isDesktopShell } from '@/shell'
import { readStorage, storageUsage, writeStorage } from '@/storage'
import {
  MEDIA_ADDRESS_PREFIX,
  mediaHashesIn,
  pictureDataUrlsIn,
  withAddresses,
  withPicturesInline,
} from '@/utils/mediaAddress'

const RECORD_PREFIX = 'kovalin:'
const MAIN_WINDOW = 'main'

/**
 * Stores a picture and answers what a record should hold: its app address. Outside the desktop
 * shell there is no media store, and the data URL itself is the answer.
 */
export async function keepPicture(dataUrl: string): Promise<string> {
  if (!isDesktopShell) return dataUrl
  return (await invoke('store_media', { dataUrl })).address
}

function appRecordKeys(): string[] {
  return storageUsage()
    .map((entry) => entry.key)
    .filter((key) => key.startsWith(RECORD_PREFIX))
}

export type PictureKeeper = (dataUrl: string) => Promise<string>

/** The addresses of the pictures the host could store; the others stay data URLs and still show. */
async function storedAddresses(
  dataUrls: string[],
  keep: PictureKeeper,
): Promise<Map<string, string>> {
  const addresses = new Map<string, string>()
  for (const dataUrl of dataUrls) {
    try {
      addresses.set(dataUrl, await keep(dataUrl))
    } catch (error) {
      console.warn('A picture stays inside its record:', error)
    }
  }
  return addresses
}

/**
 * Moves one record's data URLs into the media store. The record is replaced only once its
 * pictures are stored, and put back when the new text does not read back whole, so an
 * interrupted move leaves the old record, which the next start moves again.
 */
export async function movePicturesOf(key: string, keep: PictureKeeper): Promise<void> {
  const text = readStorage(key)
  if (text === null) return
  const dataUrls = pictureDataUrlsIn(text)
  if (dataUrls.length === 0) return
  const moved = withAddresses(text, await storedAddresses(dataUrls, keep))
  if (moved === text || !writeStorage(key, moved)) return
  if (readStorage(key) !== moved) writeStorage(key, text)
}

/** Every hash any record of the app refers to. */
export function referencedMediaHashes(): string[] {
  return [...new Set(appRecordKeys().flatMap((key) => mediaHashesIn(readStorage(key) ?? '')))]
}

/**
 * At start, before any page shows a picture: moves pictures still kept inside records into the
 * media store, then removes stored pictures no record refers to any more. The main window does
 * it; a display window only reads.
 */
export async function tidyMediaAtStart(): Promise<void> {
  if (!isDesktopShell || currentWindowLabel() !== MAIN_WINDOW) return
  try {
    for (const key of appRecordKeys()) await movePicturesOf(key, keepPicture)
    await invoke('remove_unreferenced_media', { referenced: referencedMediaHashes() })
  } catch (error) {
    console.warn('Stored pictures were not tidied at start:', error)
  }
}

function blobAsDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader()
    reader.onload = () =>
      typeof reader.result === 'string' ? resolve(reader.result) : reject(new Error('unreadable'))
    reader.onerror = () => reject(new Error('unreadable'))
    reader.readAsDataURL(blob)
  })
}

async function storedPictureAsDataUrl(hash: string): Promise<string> {
  const response = await fetch(`${MEDIA_ADDRESS_PREFIX}${hash}`)
  if (!response.ok) throw new Error('A picture of the deck is missing on this device.')
  return blobAsDataUrl(await response.blob())
}

/**
 * A copy of `value` with its stored pictures inline as data URLs, for what leaves this device
 * (a deck posted for "Only me" opens on the user's other devices too).
 */
export async function withStoredPicturesInline<T>(value: T): Promise<T> {
  const text = JSON.stringify(value)
  const hashes = mediaHashesIn(text)
  if (hashes.length === 0) return value
  const pictures = new Map<string, string>()
  for (const hash of hashes) pictures.set(hash, await storedPictureAsDataUrl(hash))
  return JSON.parse(withPicturesInline(text, pictures)) as T
}
