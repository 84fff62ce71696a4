// Slides the presenter tests share: plain data with type-only imports, so the Node-side
// browser tests can load this module as well as the unit tests.
import type { NotationSlide } from '@/utils/notationSlide'
import type { ScriptureSlide } from '@/utils/presenterSlides'

/** Genesis 1:n as a scripture slide, reading "Verse n" unless a text is given. */
export const verse = (n: number, text = `Verse ${n}`): ScriptureSlide => ({
  source: 'scripture',
  verseRef: `Genesis.1.${n}`,
  text,
  book: 'Genesis',
  chapter: 1,
  verse: n,
})

/** Genesis 1:1 up to 1:count. */
export const verses = (count: number) => Array.from({ length: count }, (_, i) => verse(i + 1))

/** A notation slide with a background of its own and one bold text element. */
export const MEETING_SUMMARY: NotationSlide = {
  source: 'notation',
  verseRef: 'notation-1',
  title: 'Summary',
  text: 'Meeting Summary',
  background: { type: 'solid', value: '#f8fafc', textTone: 'dark' },
  elements: [
    {
      id: 'el-1',
      kind: 'text',
      x: 10,
      y: 14,
      width: 80,
      height: 14,
      fontSize: 74,
      color: '#111827',
      align: 'center',
      fontWeight: 'bold',
      text: 'Meeting Summary',
    },
  ],
}
