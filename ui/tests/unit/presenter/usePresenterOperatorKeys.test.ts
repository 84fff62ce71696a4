import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { defineComponent, h } from 'vue'
import { mount, type VueWrapper } from '@vue/test-utils'
import { usePresenterOperatorKeys } from '@/composables/usePresenterOperatorKeys'
import { usePresenterStore } from '@/stores/presenter.store'
import { verses } from '../../support/presenterSlides'

let wrapper: VueWrapper | null = null
let onPresenterScreen = false

/** The shell's listener: it answers unless the presenter screen is showing. */
const Shell = defineComponent({
  setup() {
    usePresenterOperatorKeys({ active: () => !onPresenterScreen })
    return () => h('div')
  },
})

function press(key: string, target: Element = document.body): void {
  target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }))
}

beforeEach(() => {
  setActivePinia(createPinia())
  onPresenterScreen = false
  wrapper = mount(Shell, { attachTo: document.body })
})

afterEach(() => {
  wrapper?.unmount()
  document.body.innerHTML = ''
})

function livePresentation(open = true) {
  const presenter = usePresenterStore()
  presenter.loadSlides(verses(4), null, 1)
  presenter.session.displayWindowOpen = open
  return presenter
}

describe('presenter keys on any screen of the main window', () => {
  it.each<[string, string, number, boolean, boolean]>([
    ['Right steps forward', 'ArrowRight', 2, false, false],
    ['PageUp steps back', 'PageUp', 0, false, false],
    ['B blanks', 'b', 1, true, false],
    ['. blanks', '.', 1, true, false],
    ['C clears the text', 'c', 1, false, true],
  ])('%s a live presentation', (_name, key, index, isBlanked, textHidden) => {
    const presenter = livePresentation()
    press(key)
    expect({
      index: presenter.session.currentIndex,
      isBlanked: presenter.isBlanked,
      textHidden: presenter.textHidden,
    }).toEqual({ index, isBlanked, textHidden })
  })

  it.each([
    ['typing in a field', '<input id="t">'],
    ['typing in a text area', '<textarea id="t"></textarea>'],
    ['choosing in a list', '<select id="t"></select>'],
    ['editing rich text', '<div contenteditable="true" id="t"></div>'],
    ['a modal is open', '<div role="dialog" aria-modal="true"></div><button id="t">x</button>'],
  ])('leaves the keys alone while %s', (_name, html) => {
    const presenter = livePresentation()
    document.body.insertAdjacentHTML('beforeend', html)
    press('ArrowRight', document.getElementById('t')!)
    press('b', document.getElementById('t')!)
    expect({ index: presenter.session.currentIndex, blanked: presenter.isBlanked }).toEqual({
      index: 1,
      blanked: false,
    })
  })

  it('does nothing without a live display, and Escape never closes it from here', () => {
    const presenter = livePresentation(false)
    press('ArrowRight')
    expect(presenter.session.currentIndex).toBe(1)
    presenter.session.displayWindowOpen = true
    press('Escape')
    expect(presenter.session.displayWindowOpen).toBe(true)
  })

  it('stands aside on the presenter screen, whose own listener answers there', () => {
    const presenter = livePresentation()
    onPresenterScreen = true
    press('ArrowRight')
    expect(presenter.session.currentIndex).toBe(1)
  })
})
