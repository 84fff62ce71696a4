import { readStorageJson, writeStorageJson } from '@/storage'

export const PLAN_PRESENTATION_KEY = 'kovalin:plan-presentation'

/** The icons a plan may wear, in picker order; the first is the default. */
export const PLAN_ICONS = [
  '📖',
  '🙏',
  '✝️',
  '🕊️',
  '🌿',
  '🌟',
  '🔥',
  '👑',
  '⛪',
  '🎵',
  '📜',
  '🌅',
  '💡',
  '🌊',
  '🎺',
  '🕯️',
] as const

export interface PlanColour {
  id: string
  label: string
  hex: string
}

/** The colour accents, in picker order; the first is the default and the fallback. */
export const PLAN_COLOURS: readonly PlanColour[] = [
  { id: 'brand', label: 'Indigo', hex: '#3b6bff' },
  { id: 'emerald', label: 'Emerald', hex: '#059669' },
  { id: 'amber', label: 'Amber', hex: '#d97706' },
  { id: 'rose', label: 'Rose', hex: '#e11d48' },
  { id: 'violet', label: 'Violet', hex: '#7c3aed' },
  { id: 'slate', label: 'Slate', hex: '#475569' },
]

export interface PlanLook {
  emoji: string
  colorId: string
}

export type BadgeTone = 'neutral' | 'brand' | 'success' | 'warning'

type LookMap = Record<string, PlanLook>

const DEFAULT_COLOUR = PLAN_COLOURS[0] as PlanColour

export const defaultPlanLook = (): PlanLook => ({
  emoji: PLAN_ICONS[0],
  colorId: DEFAULT_COLOUR.id,
})

const isPlainObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value)

const isAllowedIcon = (emoji: unknown): emoji is string =>
  typeof emoji === 'string' && (PLAN_ICONS as readonly string[]).includes(emoji)

const isAllowedColour = (colorId: unknown): colorId is string =>
  typeof colorId === 'string' && PLAN_COLOURS.some((colour) => colour.id === colorId)

/** Unknown icons and colours fall back to the default look's, field by field. */
export function normalisePlanLook(value: Record<string, unknown>): PlanLook {
  const fallback = defaultPlanLook()
  return {
    emoji: isAllowedIcon(value.emoji) ? value.emoji : fallback.emoji,
    colorId: isAllowedColour(value.colorId) ? value.colorId : fallback.colorId,
  }
}

function toLookMap(value: unknown): LookMap {
  if (!isPlainObject(value)) return {}
  const looks: LookMap = {}
  for (const [key, look] of Object.entries(value)) {
    const id = key.trim()
    if (id !== '' && isPlainObject(look)) looks[id] = normalisePlanLook(look)
  }
  return looks
}

const readLooks = (): LookMap => readStorageJson<LookMap>(PLAN_PRESENTATION_KEY, {}, toLookMap)

/** The look stored for a plan on this machine, or a fresh copy of the default. */
export function getPlanLook(planId: string): PlanLook {
  const look = readLooks()[planId]
  return look ? { ...look } : defaultPlanLook()
}

export function savePlanLook(planId: string, look: unknown): void {
  const id = planId.trim()
  if (id === '') return
  const looks = readLooks()
  looks[id] = isPlainObject(look) ? normalisePlanLook(look) : defaultPlanLook()
  writeStorageJson(PLAN_PRESENTATION_KEY, looks)
}

/** What a plan record may carry of its look: the owner's choice, stored with the plan. */
export interface StoredPlanLook {
  id: string
  icon?: string | null
  color?: string | null
}

/**
 * The look the owner stored with the plan, so every member sees the same; where the plan
 * carries none (or one this version does not know), this machine's choice stands in.
 */
export function planLookOf(plan: StoredPlanLook): PlanLook {
  const local = getPlanLook(plan.id)
  return {
    emoji: isAllowedIcon(plan.icon) ? plan.icon : local.emoji,
    colorId: isAllowedColour(plan.color) ? plan.color : local.colorId,
  }
}

/** A look as the plan record stores it. */
export const storedLook = (look: PlanLook) => ({ icon: look.emoji, color: look.colorId })

export function planColour(colorId: string): PlanColour {
  return PLAN_COLOURS.find((colour) => colour.id === colorId) ?? DEFAULT_COLOUR
}

const STATUS_TONES: Record<string, BadgeTone> = {
  Active: 'success',
  Draft: 'neutral',
  Archived: 'warning',
  Completed: 'brand',
}

export function planStatusTone(status: string): BadgeTone {
  return STATUS_TONES[status] ?? 'neutral'
}

/** The colour's hex with a two-digit alpha appended, as the plan tints use it. */
export const tint = (colour: PlanColour, alpha: string) => `${colour.hex}${alpha}`
