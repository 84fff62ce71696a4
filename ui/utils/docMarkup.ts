/** A piece of a line: plain text, or text that was wrapped in a pair of double asterisks. */
export interface MarkupSpan {
  text: string
  bold: boolean
}

/** Headings are plain text; bullets and paragraphs are spans. */
export interface MarkupBlock {
  kind: 'heading' | 'subheading' | 'bullet' | 'paragraph'
  spans: MarkupSpan[]
}

const plain = (text: string): MarkupSpan[] => [{ text, bold: false }]

/** Splits at pairs of "**": odd pieces are bold; an unpaired marker stays as text. */
export function markupSpans(line: string): MarkupSpan[] {
  const pieces = line.split('**')
  if (pieces.length % 2 === 0) {
    const last = pieces.pop() ?? ''
    pieces[pieces.length - 1] += `**${last}`
  }
  return pieces
    .map((text, index) => ({ text, bold: index % 2 === 1 }))
    .filter((span) => span.text !== '')
}

function markupBlock(line: string): MarkupBlock | null {
  if (line.trim() === '') return null
  if (line.startsWith('## ')) return { kind: 'heading', spans: plain(line.slice(3)) }
  if (line.length > 4 && line.startsWith('**') && line.endsWith('**')) {
    return { kind: 'subheading', spans: plain(line.slice(2, -2)) }
  }
  if (line.startsWith('- ')) return { kind: 'bullet', spans: markupSpans(line.slice(2)) }
  return { kind: 'paragraph', spans: markupSpans(line) }
}

/**
 * The documentation's small markup as blocks of plain text. Screens render the blocks as
 * text nodes, so nothing in an article can become HTML.
 */
export function parseMarkup(body: string): MarkupBlock[] {
  return body
    .trim()
    .split('\n')
    .map((line) => markupBlock(line))
    .filter((block): block is MarkupBlock => block !== null)
}
