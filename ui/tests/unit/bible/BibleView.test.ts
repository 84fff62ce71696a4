import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import { routes } from '@/router/routes'
import { loadBibleStores } from './support/loadBible'
import { startPassageServer, webVerses, type PassageServer } from './support/passageServer'

let server: PassageServer
let wrapper: VueWrapper | null = null

beforeEach(async () => {
  localStorage.clear()
  server = await startPassageServer()
  server.answerWith(({ passage }) => {
    const [, chapter] = /\+(\d+)$/.exec(passage) ?? [null, '1']
    const bookName = passage.startsWith('jude') ? 'Jude' : 'Genesis'
    return { status: 200, verses: webVerses(bookName, Number(chapter), 3) }
  })
})

afterEach(async () => {
  wrapper?.unmount()
  wrapper = null
  document.body.innerHTML = ''
  await server.close()
})

function setWindowWidth(width: number) {
  Object.defineProperty(window, 'innerWidth', { value: width, configurable: true })
}

async function mountBibleView(width = 1440) {
  setWindowWidth(width)
  const loaded = await loadBibleStores(server.baseUrl)
  const { default: BibleView } = await import('@/views/BibleView.vue')
  // The reader reads its route: a plan's passage link arrives as a query.
  const router = createRouter({ history: createMemoryHistory(), routes })
  await router.push('/bible')
  const mountView = () => mount(BibleView, { global: { plugins: [loaded.pinia, router] } })
  wrapper = mountView()
  await vi.waitFor(() => expect(wrapper!.findAll('.bible-verse')).toHaveLength(3), {
    timeout: 10_000,
  })
  return { ...loaded, mountView }
}

const view = () => wrapper!
const button = (label: string) => view().get(`button[aria-label="${label}"]`)
const chapterTitle = () => view().get('.bible-chapter-bar__title').text()
const verseSpan = (verse: number) => view().get(`.bible-verse[data-verse="${verse}"]`)

async function openMenuOn(verse: number) {
  await verseSpan(verse).trigger('contextmenu', { clientX: 100, clientY: 100 })
  return document.body.querySelector<HTMLElement>('.k-context-menu')!
}

async function clickInMenu(menu: HTMLElement, selector: string) {
  menu.querySelector<HTMLElement>(selector)!.click()
  await flushPromises()
}

async function clickButtonNamed(container: HTMLElement, name: string) {
  const found = [...container.querySelectorAll('button')].find((b) => b.textContent?.includes(name))
  found!.click()
  await flushPromises()
}

// The first mount compiles the screen and its kit components, slow on a busy machine.
describe('BibleView', { timeout: 20_000 }, () => {
  it('opens Genesis 1 and steps through chapters within the book', async () => {
    await mountBibleView()
    expect(chapterTitle()).toBe('Genesis 1')
    expect(view().get('h1').text()).toBe('Bible')
    expect(button('Previous chapter').attributes('disabled')).toBeDefined()
    await button('Next chapter').trigger('click')
    expect(chapterTitle()).toBe('Genesis 2')
    await vi.waitFor(() => expect(verseSpan(1).text()).toContain('Genesis 2:1'))
    expect(server.requests.map((request) => request.passage)).toEqual(['genesis+1', 'genesis+2'])
    expect(button('Previous chapter').attributes('disabled')).toBeUndefined()
  })

  it('disables both arrows in a one-chapter book', async () => {
    await mountBibleView()
    await view()
      .findAll('.book-list__book')
      .find((row) => row.text().startsWith('Jude'))!
      .trigger('click')
    await vi.waitFor(() => expect(chapterTitle()).toBe('Jude 1'))
    expect(button('Previous chapter').attributes('disabled')).toBeDefined()
    expect(button('Next chapter').attributes('disabled')).toBeDefined()
  })

  it.each([
    { layout: 'wide', width: 1440, shown: true, toggle: false },
    { layout: 'compact', width: 1000, shown: false, toggle: true },
  ])('on a $layout layout the rail starts shown: $shown', async ({ width, shown, toggle }) => {
    await mountBibleView(width)
    const rail = () => view().get('.bible-view__rail').classes('bible-view__rail--hidden')
    expect(rail()).toBe(!shown)
    expect(view().find('button[aria-label="Toggle book list"]').exists()).toBe(toggle)
    if (!toggle) return
    await button('Toggle book list').trigger('click')
    expect(rail()).toBe(false)
    await view().findAll('.book-list__book')[1]!.trigger('click')
    expect(rail()).toBe(true)
  })

  it('filters the rail by name and keeps only groups with matches', async () => {
    await mountBibleView()
    expect(view().get('.bible-rail__title').text()).toBe('Books · 66')
    await view().get('input[placeholder="Search books…"]').setValue(' JOHN ')
    const names = view()
      .findAll('.book-list__book')
      .map((row) => row.text())
    expect(names).toEqual(['John21', '1 John5', '2 John1', '3 John1'])
    expect(
      view()
        .findAll('.book-list__group-title')
        .map((title) => title.text()),
    ).toEqual(['New Testament'])
  })

  it('highlights from the verse menu; the same swatch again removes it', async () => {
    const { annotations } = await mountBibleView()
    await clickInMenu(await openMenuOn(2), 'button[aria-label="Green"]')
    expect(verseSpan(2).classes()).toContain('bible-verse--green')
    expect(annotations.highlights).toEqual({ 'Genesis.1.2': 'green' })
    expect(document.body.querySelector('.k-context-menu')).toBeNull()

    await clickInMenu(await openMenuOn(2), 'button[aria-label="Green"]')
    expect(verseSpan(2).classes()).not.toContain('bible-verse--green')
    expect(annotations.highlights).toEqual({})
  })

  it('saves a verse once from the menu', async () => {
    const { annotations } = await mountBibleView()
    for (let time = 0; time < 2; time += 1) {
      await clickButtonNamed(await openMenuOn(3), 'Save verse')
    }
    expect(annotations.savedVerses).toEqual([
      { book: 'Genesis', chapter: 1, verse: 3, text: 'Genesis 1:3 text' },
    ])
  })

  it('writes a note from the note dialog, prefilled with the current note', async () => {
    const { annotations } = await mountBibleView()
    annotations.setNote('Genesis.1.1', 'earlier thought')
    await clickButtonNamed(await openMenuOn(1), 'Make a note')
    const dialog = document.body.querySelector<HTMLElement>('[role="dialog"]')!
    expect(dialog.querySelector('h2')?.textContent).toBe('Note — Genesis 1:1')
    const field = dialog.querySelector('textarea')!
    expect(field.value).toBe('earlier thought')
    field.value = 'In the beginning, God'
    field.dispatchEvent(new Event('input'))
    await clickButtonNamed(dialog, 'Save note')
    expect(annotations.notes).toEqual({ 'Genesis.1.1': 'In the beginning, God' })
    expect(document.body.querySelector('[role="dialog"]')).toBeNull()
  })

  it('shows the same chapter and selection again without reloading after leaving', async () => {
    const { mountView } = await mountBibleView()
    await verseSpan(2).trigger('click')
    expect(verseSpan(2).classes()).toContain('bible-verse--selected')
    wrapper!.unmount()
    wrapper = mountView()
    await flushPromises()
    expect(verseSpan(2).classes()).toContain('bible-verse--selected')
    expect(server.requests).toHaveLength(1)
  })
})
