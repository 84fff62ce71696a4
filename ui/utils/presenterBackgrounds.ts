/**
 * The presenter's painted backgrounds, once: the preferences record accepts their ids, the store
 * draws their CSS, the look panel lists them with their swatches and Settings offers the backdrops
 * marked for it. The user's own "custom" background comes on top of these.
 */
export interface PresenterBackgroundLook {
  id: string
  label: string
  /** The CSS background behind the slides. */
  css: string
  /** What stands for it in a list of choices. */
  swatch: string
  /** Drifts slowly (the motion-background class). */
  motion: boolean
  /** Offered as a backdrop tile in Settings. */
  inSettings: boolean
}

export const PRESENTER_BACKGROUND_LOOKS = [
  {
    id: 'black',
    label: 'Black',
    css: '#000000',
    swatch: '#000000',
    motion: false,
    inSettings: true,
  },
  {
    id: 'navy',
    label: 'Navy',
    css: '#020617',
    swatch: '#0f172a',
    motion: false,
    inSettings: true,
  },
  {
    id: 'gradient',
    label: 'Gradient',
    css: 'linear-gradient(180deg, #020617 0%, #0f172a 48%, #000000 100%)',
    swatch: 'linear-gradient(135deg, #1e293b, #000)',
    motion: false,
    inSettings: true,
  },
  {
    id: 'warm',
    label: 'Warm',
    css: 'linear-gradient(135deg, #5b2333 0%, #b45309 58%, #f59e0b 100%)',
    swatch: 'linear-gradient(135deg, #5b2333, #f59e0b)',
    motion: false,
    inSettings: false,
  },
  {
    id: 'forest',
    label: 'Forest',
    css: 'linear-gradient(135deg, #052e2b 0%, #14532d 55%, #111827 100%)',
    swatch: 'linear-gradient(135deg, #052e2b, #14532d)',
    motion: false,
    inSettings: false,
  },
  {
    id: 'aurora',
    label: 'Aurora live',
    css: 'radial-gradient(circle at 18% 28%, rgba(20, 184, 166, 0.5), transparent 30%), radial-gradient(circle at 80% 24%, rgba(245, 158, 11, 0.34), transparent 28%), linear-gradient(135deg, #020617 0%, #111827 45%, #042f2e 100%)',
    swatch: 'linear-gradient(135deg, #14b8a6, #111827)',
    motion: true,
    inSettings: true,
  },
  {
    id: 'radiance',
    label: 'Radiance live',
    css: 'radial-gradient(circle at 50% 38%, rgba(255, 255, 255, 0.2), transparent 18%), radial-gradient(circle at 20% 82%, rgba(59, 130, 246, 0.42), transparent 35%), linear-gradient(135deg, #140f2d 0%, #1f2937 52%, #3f1d38 100%)',
    swatch: 'linear-gradient(135deg, #3b82f6, #3f1d38)',
    motion: true,
    inSettings: true,
  },
] as const satisfies readonly PresenterBackgroundLook[]

export type PaintedPresenterBackground = (typeof PRESENTER_BACKGROUND_LOOKS)[number]['id']

const lookById = new Map<string, PresenterBackgroundLook>(
  PRESENTER_BACKGROUND_LOOKS.map((look) => [look.id, look]),
)

/** The painted background of an id, or undefined for "custom". */
export const presenterBackgroundLook = (id: string): PresenterBackgroundLook | undefined =>
  lookById.get(id)
