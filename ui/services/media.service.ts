/**
 * Pictures in the host's media store. Records keep only the picture's app address; the bytes
 * are stored once, by hash, outside local storage and its quota.
 */
import { currentWindowLabel, invoke, isDesktopShell } from '@/shell'
import { readStorage, storageUsage, writeStorage } from '@/storage'
import { mediaHashesIn, pictureDataUrlsIn, withAddresses } from '@/utils/mediaAddress'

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
