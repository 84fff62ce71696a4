/**
 * Imported slide backgrounds. A picture is kept in local storage as a data URL, whose quota
 * every other record shares, so it is cropped to the stage's 16:9 shape (what the slide's
 * "cover" placement shows anyway) and scaled down to the largest stage, 1920 × 1080.
 */

export const MAX_IMPORT_BYTES = 2500000
export const STAGE_WIDTH = 1920
export const STAGE_HEIGHT = 1080
const JPEG_QUALITY = 0.85
// Behind a transparent picture the slide shows this colour; JPEG has no transparency.
const BACKDROP = '#020617'

export interface CropPlan {
  sourceX: number
  sourceY: number
  sourceWidth: number
  sourceHeight: number
  width: number
  height: number
}

/** Why a chosen file cannot become a background, or null. */
export function importProblem(file: { type: string; size: number }): string | null {
  if (!file.type.startsWith('image/')) return 'Choose an image file.'
  if (file.size > MAX_IMPORT_BYTES) return 'Use an image smaller than 2.5 MB.'
  return null
}

/** The centred 16:9 part of a picture, and the size it is stored at (never enlarged). */
export function cropPlan(naturalWidth: number, naturalHeight: number): CropPlan {
  const stageRatio = STAGE_WIDTH / STAGE_HEIGHT
  const sourceWidth = Math.min(naturalWidth, naturalHeight * stageRatio)
  const sourceHeight = sourceWidth / stageRatio
  const width = Math.max(1, Math.round(Math.min(STAGE_WIDTH, sourceWidth)))
  return {
    sourceX: (naturalWidth - sourceWidth) / 2,
    sourceY: (naturalHeight - sourceHeight) / 2,
    sourceWidth,
    sourceHeight,
    width,
    height: Math.max(1, Math.round(width / stageRatio)),
  }
}

/** The file as a data URL: the app's content policy allows data: pictures, not blob: ones. */
function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise<string>((resolve, reject) => {
    const reader = new FileReader()
    const unreadable = () => reject(new Error('The image could not be read.'))
    reader.onload = () =>
      typeof reader.result === 'string' ? resolve(reader.result) : unreadable()
    reader.onerror = unreadable
    reader.readAsDataURL(file)
  })
}

async function loadPicture(file: Blob): Promise<HTMLImageElement> {
  const address = await readAsDataUrl(file)
  const picture = new Image()
  return new Promise<HTMLImageElement>((resolve, reject) => {
    picture.onload = () => resolve(picture)
    picture.onerror = () => reject(new Error('The image could not be read.'))
    picture.src = address
  })
}

/** The picture cropped, scaled and re-encoded as a JPEG data URL. */
export async function stageImageDataUrl(file: Blob): Promise<string> {
  const picture = await loadPicture(file)
  const plan = cropPlan(picture.naturalWidth, picture.naturalHeight)
  const canvas = document.createElement('canvas')
  canvas.width = plan.width
  canvas.height = plan.height
  const context = canvas.getContext('2d')
  if (!context) throw new Error('The image could not be scaled.')
  context.fillStyle = BACKDROP
  context.fillRect(0, 0, plan.width, plan.height)
  context.imageSmoothingQuality = 'high'
  context.drawImage(
    picture,
    plan.sourceX,
    plan.sourceY,
    plan.sourceWidth,
    plan.sourceHeight,
    0,
    0,
    plan.width,
    plan.height,
  )
  return canvas.toDataURL('image/jpeg', JPEG_QUALITY)
}
