/**
 * Pictures live in the host's media store, named by the SHA-256 of their bytes, and records
 * refer to them by their app address. Data URLs are what records held before, and what a
 * picture is while it is imported.
 */
export const MEDIA_ADDRESS_PREFIX = 'kovalin://app/media/'

const MEDIA_ADDRESS = /kovalin:\/\/app\/media\/([0-9a-f]{64})/g
const PICTURE_DATA_URL = /data:image\/[\w.+-]+;base64,[A-Za-z0-9+/=]+/g

export function isMediaAddress(value: string): boolean {
  return /^kovalin:\/\/app\/media\/[0-9a-f]{64}$/.test(value)
}

/** The hashes of every media address in a text, each once. */
export function mediaHashesIn(text: string): string[] {
  return [...new Set(Array.from(text.matchAll(MEDIA_ADDRESS), (match) => match[1] ?? ''))]
}

/** Every base64 picture data URL in a text, each once. */
export function pictureDataUrlsIn(text: string): string[] {
  return [...new Set(text.match(PICTURE_DATA_URL) ?? [])]
}

/** The text with each data URL replaced by its address (both texts are JSON-safe). */
export function withAddresses(text: string, addresses: ReadonlyMap<string, string>): string {
  return text.replace(PICTURE_DATA_URL, (dataUrl) => addresses.get(dataUrl) ?? dataUrl)
}

/** Media addresses in the text replaced by what `pictures` maps their hash to, when it does. */
export function withPicturesInline(text: string, pictures: ReadonlyMap<string, string>): string {
  return text.replace(MEDIA_ADDRESS, (address, hash: string) => pictures.get(hash) ?? address)
}
