import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { Music } from 'lucide-vue-next'
import KAvatar from '@/components/KAvatar.vue'
import KButton from '@/components/KButton.vue'
import KContextMenu from '@/components/KContextMenu.vue'
import KDropdownMenu from '@/components/KDropdownMenu.vue'
import KInput from '@/components/KInput.vue'
import KKbd from '@/components/KKbd.vue'
import KModal from '@/components/KModal.vue'
import KRightRail from '@/components/KRightRail.vue'
import KSelect from '@/components/KSelect.vue'
import KSwitch from '@/components/KSwitch.vue'
import KTabs from '@/components/KTabs.vue'

const nextMacrotask = () => new Promise((resolve) => setTimeout(resolve, 0))

function pressOn(target: EventTarget): void {
  target.dispatchEvent(new Event('pointerdown', { bubbles: true }))
}

function pressKey(key: string): void {
  document.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }))
}

afterEach(() => {
  document.body.innerHTML = ''
})

describe('KButton', () => {
  it.each([
    [{ loading: true }, 0],
    [{ disabled: true }, 0],
    [{}, 1],
  ])('with %j reacts to %d clicks', async (props, clicks) => {
    const onClick = vi.fn()
    const wrapper = mount(KButton, { props, attrs: { onClick }, slots: { default: 'Save' } })
    await wrapper.trigger('click')
    expect(onClick).toHaveBeenCalledTimes(clicks)
  })

  it('shows a small spinner in place of the leading slot while loading', () => {
    const wrapper = mount(KButton, {
      props: { loading: true, size: 'xs' },
      slots: { leading: '<i class="lead" />', default: 'Save' },
    })
    expect(wrapper.find('[role="status"]').classes()).toContain('k-spinner--xs')
    expect(wrapper.find('.lead').exists()).toBe(false)
    expect(wrapper.attributes('disabled')).toBeDefined()
  })
})

describe('KAvatar', () => {
  it.each([
    // "R" is 82, and 82 mod 8 picks the third hue.
    ['Ruth  Naomi', 'RN', 'k-avatar--emerald'],
    ['', '?', 'k-avatar--sky'],
  ])('%j shows %s on %s', (name, initials, colorClass) => {
    const wrapper = mount(KAvatar, { props: { name } })
    expect(wrapper.text()).toBe(initials)
    expect(wrapper.classes()).toContain(colorClass)
    expect(wrapper.attributes('title')).toBe(name)
  })

  it('shows the picture instead of initials when given one', () => {
    const wrapper = mount(KAvatar, { props: { name: 'Ruth', src: '/ruth.png' } })
    expect(wrapper.find('img').attributes('src')).toBe('/ruth.png')
    expect(wrapper.text()).toBe('')
  })
})

describe('KSwitch', () => {
  it.each([
    [false, false, [[true]]],
    [true, false, [[false]]],
    [false, true, undefined],
  ])('on %s, disabled %s, emits %j', async (modelValue, disabled, emitted) => {
    const wrapper = mount(KSwitch, { props: { modelValue, disabled, label: 'Dark mode' } })
    const track = wrapper.get('[role="switch"]')
    await track.trigger('click')
    expect(wrapper.emitted('update:modelValue')).toEqual(emitted)
    expect(track.attributes('aria-checked')).toBe(String(modelValue))
  })

  it('names the switch by its label', () => {
    const wrapper = mount(KSwitch, { props: { label: 'Dark mode' } })
    const labelId = wrapper.get('[role="switch"]').attributes('aria-labelledby')
    expect(wrapper.get(`#${labelId}`).text()).toBe('Dark mode')
  })
})

describe('KInput', () => {
  it('reports every keystroke and links its label to the field', async () => {
    const wrapper = mount(KInput, { props: { label: 'Email', modelValue: '', required: true } })
    const input = wrapper.get('input')
    await input.setValue('r')
    await input.setValue('ru')
    expect(wrapper.emitted('update:modelValue')).toEqual([['r'], ['ru']])
    expect(wrapper.get('label').attributes('for')).toBe(input.attributes('id'))
    expect(wrapper.get('label').text()).toContain('*')
  })

  it.each([
    [{ error: 'Required', helper: 'Your login' }, 'Required', true],
    [{ helper: 'Your login' }, 'Your login', false],
  ])('with %j shows %j under the field', (props, note, invalid) => {
    const wrapper = mount(KInput, { props: { id: 'email', ...props } })
    expect(wrapper.get('#email-note').text()).toBe(note)
    expect(wrapper.get('input').attributes('aria-invalid')).toBe(invalid ? 'true' : undefined)
  })
})

describe('KSelect', () => {
  const options = [
    { value: 'kjv', label: 'KJV' },
    { value: 'web', label: 'WEB' },
  ]

  it.each([
    [null, ''],
    ['web', 'web'],
  ])('with model %j selects %j', (modelValue, selected) => {
    const wrapper = mount(KSelect, { props: { options, modelValue, placeholder: 'Pick one' } })
    expect((wrapper.get('select').element as HTMLSelectElement).value).toBe(selected)
  })

  it('emits the chosen value as text', async () => {
    const wrapper = mount(KSelect, { props: { options: [{ value: 3, label: 'Three' }] } })
    await wrapper.get('select').setValue('3')
    expect(wrapper.emitted('update:modelValue')).toEqual([['3']])
  })

  it.each<[string, (chosen: string) => string, string]>([
    ['takes the choice', (chosen) => chosen, 'web'],
    ['refuses the choice', () => 'kjv', 'kjv'],
  ])('shows its model when the owner %s', async (_, owner, shown) => {
    const wrapper = mount(KSelect, {
      props: {
        options,
        modelValue: 'kjv',
        'onUpdate:modelValue': (chosen: string) => wrapper.setProps({ modelValue: owner(chosen) }),
      },
    })
    const select = wrapper.get('select')
    await select.setValue('web')
    await flushPromises()
    expect((select.element as HTMLSelectElement).value).toBe(shown)
  })
})

describe('KTabs and KKbd', () => {
  it('emits the clicked tab id and marks the active tab', async () => {
    const tabs = [
      { id: 'all', label: 'All', count: 4 },
      { id: 'mine', label: 'Mine' },
    ]
    const wrapper = mount(KTabs, { props: { tabs, modelValue: 'all' } })
    const buttons = wrapper.findAll('[role="tab"]')
    expect(buttons.map((b) => b.attributes('aria-selected'))).toEqual(['true', 'false'])
    await buttons[1]?.trigger('click')
    expect(wrapper.emitted('update:modelValue')).toEqual([['mine']])
  })

  it("draws a tab's icon before its label, hidden from assistive technology", () => {
    const tabs = [
      { id: 'songs', label: 'Songs', icon: Music },
      { id: 'plain', label: 'Plain' },
    ]
    const wrapper = mount(KTabs, { props: { tabs, modelValue: 'songs' } })
    const [withIcon, plain] = wrapper.findAll('[role="tab"]')
    expect(withIcon?.find('svg[aria-hidden="true"]').exists()).toBe(true)
    expect(withIcon?.text()).toBe('Songs')
    expect(plain?.find('svg').exists()).toBe(false)
  })

  it.each([
    ['Ctrl+K', ['Ctrl', 'K']],
    [
      ['⌘', 'K'],
      ['⌘', 'K'],
    ],
  ])('%j shows caps %j', (keys, caps) => {
    const wrapper = mount(KKbd, { props: { keys } })
    expect(wrapper.findAll('kbd').map((cap) => cap.text())).toEqual(caps)
  })
})

describe('KModal', () => {
  function openModal(closeOnBackdrop: boolean) {
    return mount(KModal, {
      props: { open: true, title: 'Delete plan', closeOnBackdrop },
      slots: { default: 'Sure?' },
      attachTo: document.body,
    })
  }

  const backdrop = () => document.querySelector<HTMLElement>('.k-modal__backdrop')

  it('ignores backdrop clicks when closeOnBackdrop is false, but closes on Escape', () => {
    const wrapper = openModal(false)
    backdrop()?.click()
    expect(wrapper.emitted('close')).toBeUndefined()
    pressKey('Escape')
    expect(wrapper.emitted('close')).toHaveLength(1)
    wrapper.unmount()
  })

  it('closes on a backdrop click by default, not on a click inside the dialog', () => {
    const wrapper = openModal(true)
    document.querySelector<HTMLElement>('.k-modal__body')?.click()
    expect(wrapper.emitted('close')).toBeUndefined()
    backdrop()?.click()
    expect(wrapper.emitted('close')).toHaveLength(1)
    wrapper.unmount()
  })

  it('has a labelled dialog with a Close button, and locks page scrolling while open', async () => {
    const wrapper = openModal(true)
    const dialog = document.querySelector('[role="dialog"]')
    const labelId = dialog?.getAttribute('aria-labelledby') ?? ''
    expect(document.getElementById(labelId)?.textContent).toBe('Delete plan')
    expect(document.body.style.overflow).toBe('hidden')
    document.querySelector<HTMLElement>('[aria-label="Close"]')?.click()
    expect(wrapper.emitted('close')).toHaveLength(1)
    await wrapper.setProps({ open: false })
    expect(document.body.style.overflow).toBe('')
    wrapper.unmount()
  })
})

describe('KContextMenu', () => {
  const verse = { book: 'John', chapter: 3, verse: 16 }
  const menu = () => document.querySelector<HTMLElement>('.k-context-menu')

  it('opened 100 px from the right edge opens 210 px further left', () => {
    const x = window.innerWidth - 100
    const wrapper = mount(KContextMenu, { props: { x, y: 40, verse }, attachTo: document.body })
    expect(menu()?.style.left).toBe(`${x - 210}px`)
    expect(menu()?.style.top).toBe('40px')
    wrapper.unmount()
  })

  it('is not closed by the click that opened it, but by a later press outside or Escape', async () => {
    const wrapper = mount(KContextMenu, { props: { x: 10, y: 10, verse }, attachTo: document.body })
    pressOn(document.body)
    expect(wrapper.emitted('close')).toBeUndefined()
    await nextMacrotask()
    pressOn(menu() as HTMLElement)
    expect(wrapper.emitted('close')).toBeUndefined()
    pressOn(document.body)
    pressKey('Escape')
    expect(wrapper.emitted('close')).toHaveLength(2)
    wrapper.unmount()
  })

  it('shows the verse heading, five swatches with the current one ringed, and the actions', () => {
    const wrapper = mount(KContextMenu, {
      props: { x: 10, y: 10, verse, currentHighlight: 'blue' },
      attachTo: document.body,
    })
    expect(menu()?.querySelector('.k-context-menu__heading')?.textContent).toBe('John 3:16')
    const swatches = [...document.querySelectorAll<HTMLElement>('.k-context-menu__swatch')]
    expect(swatches.map((s) => s.title)).toEqual(['Yellow', 'Green', 'Blue', 'Pink', 'Purple'])
    expect(swatches.map((s) => s.getAttribute('aria-pressed'))).toEqual([
      'false',
      'false',
      'true',
      'false',
      'false',
    ])
    swatches[3]?.click()
    const rows = [...document.querySelectorAll<HTMLElement>('.k-context-menu__row')]
    expect(rows.map((row) => row.textContent?.trim())).toEqual([
      'Make a note',
      'Save verse',
      'Remove highlight',
    ])
    rows.forEach((row) => row.click())
    expect(Object.keys(wrapper.emitted())).toEqual(
      expect.arrayContaining(['highlight', 'note', 'save', 'clearHighlight']),
    )
    expect(wrapper.emitted('highlight')).toEqual([['pink']])
    wrapper.unmount()
  })

  it('item form: an enabled item emits select then close; a disabled one does nothing', () => {
    const items = [
      { id: 'rename', label: 'Rename' },
      { id: 'archive', label: 'Archive', disabled: true },
      { id: 'delete', label: 'Delete', destructive: true, separatorBefore: true },
    ]
    const wrapper = mount(KContextMenu, {
      props: { x: 10, y: 10, title: 'Plan', items },
      attachTo: document.body,
    })
    const rows = [...document.querySelectorAll<HTMLElement>('.k-context-menu__row')]
    expect(document.querySelectorAll('.k-context-menu__separator')).toHaveLength(1)
    expect(rows[2]?.classList).toContain('k-context-menu__row--destructive')
    rows[1]?.click()
    rows[2]?.click()
    expect(wrapper.emitted('select')).toEqual([['delete']])
    expect(wrapper.emitted('close')).toHaveLength(1)
    wrapper.unmount()
  })

  it('shows nothing without a verse or items', () => {
    const wrapper = mount(KContextMenu, { props: { x: 10, y: 10 }, attachTo: document.body })
    expect(menu()).toBeNull()
    wrapper.unmount()
  })
})

describe('KDropdownMenu', () => {
  const openMenu = () => document.body.querySelector('[role="menu"]')
  const mountMenu = () =>
    mount(KDropdownMenu, {
      slots: {
        trigger: '<button class="trigger">Menu</button>',
        default:
          '<button class="item">Rename</button><button class="item" disabled>Move</button>' +
          '<button class="item">Delete</button>',
      },
      attachTo: document.body,
    })
  const focusedText = () => document.activeElement?.textContent

  it('toggles on the trigger, closes after an item acts, and on Escape', async () => {
    const onItem = vi.fn()
    const wrapper = mountMenu()
    expect(openMenu()).toBeNull()
    await wrapper.get('.trigger').trigger('click')
    const item = document.body.querySelector<HTMLElement>('.item')
    item?.addEventListener('click', onItem)
    item?.click()
    await wrapper.vm.$nextTick()
    expect(onItem).toHaveBeenCalledOnce()
    expect(openMenu()).toBeNull()

    await wrapper.get('.trigger').trigger('click')
    await nextMacrotask()
    pressKey('Escape')
    await wrapper.vm.$nextTick()
    expect(openMenu()).toBeNull()
    wrapper.unmount()
  })

  it('focuses the first item on opening, moves with the arrow keys past disabled items, and gives focus back to the trigger on Escape', async () => {
    const wrapper = mountMenu()
    await wrapper.get('.trigger').trigger('click')
    await flushPromises()
    const steps: (string | null | undefined)[] = [focusedText()]
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowUp', 'End', 'Home']) {
      document.activeElement?.dispatchEvent(
        new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }),
      )
      steps.push(focusedText())
    }
    expect(steps).toEqual(['Rename', 'Delete', 'Rename', 'Delete', 'Delete', 'Rename'])
    await nextMacrotask()
    pressKey('Escape')
    await wrapper.vm.$nextTick()
    expect(openMenu()).toBeNull()
    expect(document.activeElement).toBe(wrapper.get('.trigger').element)
    wrapper.unmount()
  })
})

describe('KRightRail', () => {
  it.each([
    [true, false],
    [false, true],
  ])('open %s: inert (no focus, no clicks, hidden from assistive tools) %s', (open, inert) => {
    const wrapper = mount(KRightRail, {
      props: { open, title: 'Notes' },
      slots: { default: '<button>Inside</button>' },
    })
    expect(wrapper.get('aside').element.hasAttribute('inert')).toBe(inert)
    wrapper.unmount()
  })
})

describe('KInput autofocus', () => {
  it.each([
    [true, true],
    [false, false],
  ])('with autofocus %s takes the focus on mount: %s', (autofocus, focused) => {
    const wrapper = mount(KInput, { props: { autofocus }, attachTo: document.body })
    expect(document.activeElement === wrapper.get('input').element).toBe(focused)
    wrapper.unmount()
  })
})
