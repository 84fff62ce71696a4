import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import NotationInspector from '@/components/notations/NotationInspector.vue'
import { copyOfDefaultBackground } from '@/utils/notationBackground'
import type {
  NotationBackground,
  NotationBackgroundType,
  NotationSlide,
} from '@/utils/notationSlide'

const slideWith = (background: NotationBackground): NotationSlide => ({
  source: 'notation',
  verseRef: '',
  title: 'Welcome',
  text: '',
  background,
  elements: [],
})

/** The inspector over a slide that takes every background it is sent, as the store does. */
function mountInspector(background: NotationBackground) {
  const wrapper = mount(NotationInspector, {
    props: {
      slide: slideWith(background),
      element: null,
      onSetBackground: (next: NotationBackground) => wrapper.setProps({ slide: slideWith(next) }),
    },
  })
  return wrapper
}

const GRADIENT = copyOfDefaultBackground()
const IMAGE: NotationBackground = {
  type: 'image',
  value: 'https://example.org/old.jpg',
  textTone: 'light',
}

describe('choosing a custom background type', () => {
  it.each<[string, NotationBackground, NotationBackgroundType, string]>([
    ['gradient to an image address', GRADIENT, 'image', 'https://example.org/cross.jpg'],
    ['gradient to a solid colour', GRADIENT, 'solid', '#1e293b'],
    ['image to a gradient', IMAGE, 'gradient', 'linear-gradient(#000, #fff)'],
  ])('%s: the value typed next is checked under the chosen type', async (_, from, type, value) => {
    const wrapper = mountInspector(from)
    await wrapper.get('select').setValue(type)
    const field = wrapper.get('input[aria-label="Slide background value"]')
    await field.setValue(value)
    await field.trigger('blur')

    const sent = wrapper.emitted('setBackground')?.at(-1)?.[0]
    expect(sent).toEqual({ type, value, textTone: from.textTone })
    expect((wrapper.get('select').element as HTMLSelectElement).value).toBe(type)
    expect(wrapper.find('.k-helper-text').exists()).toBe(false)
  })

  it('keeps a value that does not suit the chosen type in the field, with the reason', async () => {
    const wrapper = mountInspector(GRADIENT)
    await wrapper.get('select').setValue('image')
    const field = wrapper.get('input[aria-label="Slide background value"]')
    await field.setValue('example.org/cross.jpg')
    await field.trigger('blur')

    expect(wrapper.emitted('setBackground')).toBeUndefined()
    expect((field.element as HTMLInputElement).value).toBe('example.org/cross.jpg')
    expect((wrapper.get('select').element as HTMLSelectElement).value).toBe('image')
    expect(wrapper.text()).toContain('Use an image address that starts with https://.')
  })
})
