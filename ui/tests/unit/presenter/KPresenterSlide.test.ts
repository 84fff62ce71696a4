import { beforeEach, describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import KPresenterSlide from '@/components/presenter/KPresenterSlide.vue'
import { usePresenterSlideLook, type SlideLook } from '@/composables/usePresenterSlideLook'
import type { PresenterSlide } from '@/utils/presenterSlides'

const SCRIPTURE: PresenterSlide = {
  source: 'scripture',
  verseRef: 'John.3.16',
  text: 'For God so loved the world',
  book: 'John',
  chapter: 3,
  verse: 16,
}

const SONG: PresenterSlide = {
  source: 'song',
  verseRef: 'song.amazing-grace.1',
  text: 'Amazing grace!\nHow sweet the sound',
  songTitle: 'Amazing Grace',
  sectionLabel: 'Chorus',
}

const NOTATION: PresenterSlide = {
  source: 'notation',
  verseRef: 'notation-1',
  title: 'Summary',
  text: 'John 3:16 Love',
  background: { type: 'image', value: 'data:image/png;base64,AAAA', textTone: 'light' },
  elements: [
    {
      id: 'el-1',
      kind: 'verse',
      x: 12,
      y: 24,
      width: 76,
      height: 24,
      fontSize: 54,
      color: '#ffffff',
      align: 'center',
      fontWeight: 'medium',
      text: 'Love',
      reference: 'John 3:16',
      translation: 'KJV',
      showReference: true,
    },
  ],
}

type RenderProps = { slide: PresenterSlide | null } & Record<string, unknown>

const PLAIN_LOOK: SlideLook = { textPx: 64, referencePx: 28, labelPx: 24, showReference: true }

/** The kit slide draws from its props alone: no store is there when it mounts. */
function render(props: RenderProps, look: SlideLook = PLAIN_LOOK) {
  return mount(KPresenterSlide, { props: { slideKey: 1, look, ...props } })
}

/** The look screens pass, from stored preferences with the large font scale. */
function chosenLook(): SlideLook {
  localStorage.setItem(
    'kovalin:bible-preferences',
    JSON.stringify({ presenterShowVerseRef: true, presenterFontScale: 'large' }),
  )
  setActivePinia(createPinia())
  return usePresenterSlideLook().value
}

beforeEach(() => localStorage.clear())

describe('KPresenterSlide', () => {
  it.each<[string, RenderProps, boolean, string]>([
    [
      'a scripture slide with its reference',
      { slide: SCRIPTURE },
      true,
      'For God so loved the world John 3:16',
    ],
    [
      'a scripture slide without reference',
      { slide: SCRIPTURE },
      false,
      'For God so loved the world',
    ],
    [
      'a song slide, never with a reference',
      { slide: SONG },
      true,
      'Chorus Amazing grace!\nHow sweet the sound Amazing Grace',
    ],
    ['a notation slide with its own reference', { slide: NOTATION }, false, 'John 3:16 Love'],
    ['a blanked slide', { slide: SCRIPTURE, blanked: true }, true, ''],
    ['a blanked empty screen', { slide: null, blanked: true, showEmpty: true }, true, ''],
    ['a slide with its text cleared', { slide: SCRIPTURE, textHidden: true }, true, ''],
    ['a notation slide with its text cleared', { slide: NOTATION, textHidden: true }, true, ''],
    [
      'the empty prompt',
      { slide: null, showEmpty: true },
      true,
      'Select a chapter or song to begin',
    ],
    ['nothing without the prompt', { slide: null }, true, ''],
  ])('%s', (_name, props, showReference, text) => {
    const wrapper = render(props, { ...PLAIN_LOOK, showReference })
    const shown = [...wrapper.element.parentElement!.querySelectorAll('p, div, span')]
      .filter((element) => element.children.length === 0)
      .map((element) => element.textContent!.trim())
      .filter(Boolean)
      .join(' ')
    expect(shown).toBe(text)
  })

  it('draws the chosen sizes in stage pixels', () => {
    const block = render({ slide: SCRIPTURE }, chosenLook()).get(
      '[data-testid="presenter-slide-text"]',
    ).element as HTMLElement
    // jsdom lays nothing out, so everything "fits" at the chosen size.
    expect(block.style.getPropertyValue('--slide-text-size')).toBe('80px')
    expect(block.style.getPropertyValue('--slide-ref-size')).toBe('34px')
  })

  it('a notation slide draws on the 1920 × 1080 stage', () => {
    const stage = render({ slide: NOTATION }).get('[data-testid="notation-slide-canvas"]')
    expect(stage.classes()).toContain('notation-stage--canvas')
    const style = (stage.element as HTMLElement).getAttribute('style') ?? ''
    expect(style).toContain('rgba(2, 6, 23, 0.36)')
    expect(style).toContain('data:image/png;base64,AAAA')
    const element = stage.element.firstElementChild as HTMLElement
    expect(element.style.left).toBe('12%')
    expect(element.style.top).toBe('24%')
    expect(element.style.width).toBe('76%')
    expect(element.style.minHeight).toBe('24%')
    expect(element.style.fontSize).toBe('5cqh')
    expect(element.style.fontWeight).toBe('500')
  })
})
