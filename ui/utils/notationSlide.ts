/** The records a notation slide is drawn from, and the looks derived from them. */

export type NotationBackgroundType = 'preset' | 'solid' | 'gradient' | 'image' | 'motion'
export type TextTone = 'light' | 'dark'

export interface NotationBackground {
  type: NotationBackgroundType
  value: string
  textTone: TextTone
}

export interface NotationElement {
  id: string
  kind: 'text' | 'verse'
  x: number
  y: number
  width: number
  height: number
  fontSize: number
  color: string
  align: 'left' | 'center' | 'right'
  fontWeight: 'regular' | 'medium' | 'bold'
  text: string
  reference?: string
  translation?: string
  showReference?: boolean
}

export interface NotationSlide {
  source: 'notation'
  verseRef: string
  title: string
  text: string
  background: NotationBackground
  elements: NotationElement[]
}

// Font sizes are stored for a slide 1080 px high; the stage scales them by its height.
const REFERENCE_SLIDE_HEIGHT = 1080

const IMAGE_SHADE = 'linear-gradient(rgba(2, 6, 23, 0.36), rgba(2, 6, 23, 0.36))'
const IMAGE_BACKDROP = '#020617'

const REFERENCE_COLOURS: Record<TextTone, string> = { light: '#cbd5e1', dark: '#4b5563' }

const FONT_WEIGHTS: Record<NotationElement['fontWeight'], number> = {
  regular: 400,
  medium: 500,
  bold: 700,
}

/** A CSS url() whose quoted address cannot end the string or the declaration early. */
export function cssUrl(address: string): string {
  const escaped = address.replace(/[\\"\n\r\f]/g, (character) =>
    character === '\\' || character === '"'
      ? `\\${character}`
      : `\\${character.charCodeAt(0).toString(16)} `,
  )
  return `url("${escaped}")`
}

/** The CSS background of a slide: an image is shaded and covers the slide. */
export function notationBackgroundStyle(background: NotationBackground): Record<string, string> {
  if (background.type !== 'image') return { background: background.value }
  return {
    background: `${IMAGE_SHADE}, ${cssUrl(background.value)} center / cover no-repeat, ${IMAGE_BACKDROP}`,
  }
}

export function referenceColour(tone: TextTone): string {
  return REFERENCE_COLOURS[tone]
}

/** Where an element sits and how its text looks, in units relative to the stage. */
export function notationElementStyle(element: NotationElement): Record<string, string> {
  return {
    left: `${element.x}%`,
    top: `${element.y}%`,
    width: `${element.width}%`,
    minHeight: `${element.height}%`,
    color: element.color,
    textAlign: element.align,
    fontWeight: String(FONT_WEIGHTS[element.fontWeight]),
    fontSize: `${(element.fontSize / REFERENCE_SLIDE_HEIGHT) * 100}cqh`,
  }
}
