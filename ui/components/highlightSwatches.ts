/** The verse highlight colours a reader offers, in display order. */
export const HIGHLIGHT_SWATCHES = [
  { id: 'yellow', title: 'Yellow', color: 'var(--highlight-yellow)' },
  { id: 'green', title: 'Green', color: 'var(--highlight-green)' },
  { id: 'blue', title: 'Blue', color: 'var(--highlight-blue)' },
  { id: 'pink', title: 'Pink', color: 'var(--highlight-pink)' },
  { id: 'purple', title: 'Purple', color: 'var(--highlight-purple)' },
] as const
