import { create } from 'qrcode'

/** A QR code as one SVG path of unit squares on a `size` x `size` grid (no quiet zone). */
export interface QrPicture {
  size: number
  path: string
}

/** The code of `text`, medium error correction: a phone reads it off a screen at arm's length. */
export function qrPicture(text: string): QrPicture {
  const { modules } = create(text, { errorCorrectionLevel: 'M' })
  let path = ''
  for (let row = 0; row < modules.size; row += 1) {
    for (let column = 0; column < modules.size; column += 1) {
      if (modules.get(row, column)) path += `M${column} ${row}h1v1h-1z`
    }
  }
  return { size: modules.size, path }
}
