import type { NotationElement } from '@/utils/notationSlide'

/** A plain text block at 10 %, 10 %, 20 % by 10 %, with the given changes. */
export const notationElement = (changes: Partial<NotationElement> = {}): NotationElement => ({
  id: 'el-1',
  kind: 'text',
  x: 10,
  y: 10,
  width: 20,
  height: 10,
  fontSize: 48,
  color: '#ffffff',
  align: 'left',
  fontWeight: 'regular',
  text: 'Grace',
  ...changes,
})
