/**
 * Which background values are plain paint: a CSS colour or gradient list that draws without
 * fetching anything. The one rule for the app and the account service (the service's build copies
 * this file), so keep it free of imports.
 */

// Colour and gradient functions only: a painted background must never fetch anything.
const PAINT_FUNCTIONS = new Set([
  'linear-gradient',
  'radial-gradient',
  'conic-gradient',
  'repeating-linear-gradient',
  'repeating-radial-gradient',
  'repeating-conic-gradient',
  'rgb',
  'rgba',
  'hsl',
  'hsla',
  'hwb',
  'lab',
  'lch',
  'oklab',
  'oklch',
])

/**
 * True for a CSS colour or gradient list: no URL, image, variable, quote or escape. An empty value
 * paints nothing (a reader's app would draw its default instead), so it is not paint either.
 */
export function isPlainPaint(value: string): boolean {
  if (value.trim() === '' || !/^[\w\s#%.,()+/-]*$/.test(value)) return false
  const functionNames = value.match(/[a-z_][\w-]*(?=\()/gi) ?? []
  return functionNames.every((name) => PAINT_FUNCTIONS.has(name.toLowerCase()))
}
