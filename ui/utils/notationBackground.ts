/** Slide backgrounds: the default, the presets, and which values a slide may carry. */
import type { NotationBackground, NotationBackgroundType, TextTone } from './notationSlide'
import { isMediaAddress } from './mediaAddress'
import { isPlainPaint } from './plainPaint'

export const DEFAULT_BACKGROUND: Readonly<NotationBackground> = Object.freeze({
  type: 'gradient',
  value: 'linear-gradient(135deg, #111827 0%, #1f2937 48%, #0f766e 100%)',
  textTone: 'light',
})

export interface BackgroundPreset {
  id: string
  label: string
  background: Readonly<NotationBackground>
}

const preset = (
  id: string,
  label: string,
  type: NotationBackgroundType,
  value: string,
  textTone: TextTone = 'light',
): BackgroundPreset => ({ id, label, background: Object.freeze({ type, value, textTone }) })

export const BACKGROUND_PRESETS: readonly BackgroundPreset[] = Object.freeze([
  { id: 'deep', label: 'Deep', background: DEFAULT_BACKGROUND },
  preset(
    'warm',
    'Warm',
    'gradient',
    'linear-gradient(135deg, #5b2333 0%, #b45309 58%, #f59e0b 100%)',
  ),
  preset('paper', 'Paper', 'solid', '#f8fafc', 'dark'),
  preset('midnight', 'Midnight', 'solid', '#020617'),
  preset(
    'aurora-motion',
    'Aurora live',
    'motion',
    'radial-gradient(circle at 22% 28%, rgba(20, 184, 166, 0.58), transparent 34%), radial-gradient(circle at 78% 22%, rgba(245, 158, 11, 0.45), transparent 32%), linear-gradient(135deg, #08111f 0%, #111827 42%, #052e2b 100%)',
  ),
  preset(
    'soft-radiance',
    'Radiance live',
    'motion',
    'radial-gradient(circle at 48% 42%, rgba(255, 255, 255, 0.2), transparent 18%), radial-gradient(circle at 18% 76%, rgba(59, 130, 246, 0.5), transparent 35%), linear-gradient(135deg, #140f2d 0%, #1f2937 52%, #3f1d38 100%)',
  ),
  preset(
    'ocean-motion',
    'Ocean live',
    'motion',
    'radial-gradient(circle at 20% 20%, rgba(56, 189, 248, 0.38), transparent 30%), radial-gradient(circle at 82% 72%, rgba(45, 212, 191, 0.42), transparent 34%), linear-gradient(135deg, #06141f 0%, #0f172a 48%, #134e4a 100%)',
  ),
  preset(
    'dawn-motion',
    'Dawn live',
    'motion',
    'radial-gradient(circle at 18% 24%, rgba(251, 191, 36, 0.52), transparent 30%), radial-gradient(circle at 78% 30%, rgba(244, 114, 182, 0.34), transparent 32%), linear-gradient(135deg, #21121d 0%, #3b1f2b 48%, #78350f 100%)',
  ),
  preset(
    'cedar-motion',
    'Cedar live',
    'motion',
    'radial-gradient(circle at 26% 76%, rgba(34, 197, 94, 0.34), transparent 34%), radial-gradient(circle at 78% 18%, rgba(250, 204, 21, 0.28), transparent 30%), linear-gradient(135deg, #08140d 0%, #11221a 50%, #1f2937 100%)',
  ),
])

export const BACKGROUND_TYPES: readonly NotationBackgroundType[] = [
  'preset',
  'solid',
  'gradient',
  'image',
  'motion',
]

/** An image background points at a stored picture, one of this document or of the web, nothing else. */
export function isImageSource(value: string): boolean {
  return (
    isMediaAddress(value) ||
    /^data:image\/[\w.+-]+;base64,[A-Za-z0-9+/=\s]+$/.test(value) ||
    /^https?:\/\//i.test(value)
  )
}

/** Why a background cannot be used, or null when it can. */
export function backgroundProblem(type: NotationBackgroundType, value: string): string | null {
  const trimmed = value.trim()
  if (trimmed === '') return 'Enter a background value.'
  if (type === 'image') {
    return isImageSource(trimmed) ? null : 'Use an image address that starts with https://.'
  }
  return isPlainPaint(trimmed) ? null : 'Use a CSS colour or gradient (no url or image).'
}

const isBackgroundType = (value: unknown): value is NotationBackgroundType =>
  BACKGROUND_TYPES.includes(value as NotationBackgroundType)

export const copyOfDefaultBackground = (): NotationBackground => ({ ...DEFAULT_BACKGROUND })

/** A usable background from anything; whatever cannot be drawn safely becomes the default. */
export function normaliseBackground(raw: unknown): NotationBackground {
  if (typeof raw !== 'object' || raw === null) return copyOfDefaultBackground()
  const { type, value, textTone } = raw as Record<string, unknown>
  if (!isBackgroundType(type) || typeof value !== 'string') return copyOfDefaultBackground()
  if (backgroundProblem(type, value) !== null) return copyOfDefaultBackground()
  return { type, value: value.trim(), textTone: textTone === 'dark' ? 'dark' : 'light' }
}
