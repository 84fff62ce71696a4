import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { createMemoryHistory, createRouter, type Router } from 'vue-router'
import KCommandPalette from '@/components/shell/KCommandPalette.vue'
import { useUiStore } from '@/stores/ui.store'
import { PALETTE_ENTRIES } from '@/utils/commandPalette'
import { Blank } from '../../support/blankScreen'

let router: Router
let wrapper: VueWrapper
let ui: ReturnType<typeof useUiStore>

const input = () => document.querySelector<HTMLInputElement>('.k-palette__input')
const entries = () => [...document.querySelectorAll<HTMLElement>('.k-palette__entry')]
const selectedLabel = () =>
  document.querySelector('.k-palette__entry--selected .k-palette__entry-label')?.textContent

async function press(key: string): Promise<void> {
  input()?.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }))
  await flushPromises()
}

async function type(text: string): Promise<void> {
  const field = input()
  if (!field) throw new Error('palette is closed')
  field.value = text
  field.dispatchEvent(new Event('input'))
  await flushPromises()
}

beforeEach(async () => {
  const pinia = createPinia()
  setActivePinia(pinia)
  router = createRouter({
    history: createMemoryHistory(),
    routes: PALETTE_ENTRIES.map((entry) => ({
      path: `/${entry.route}`,
      name: entry.route,
      component: Blank,
    })),
  })
  await router.push('/dashboard')
  wrapper = mount(KCommandPalette, {
    global: { plugins: [pinia, router] },
    attachTo: document.body,
  })
  ui = useUiStore()
  ui.openCommandPalette()
  await flushPromises()
})

afterEach(() => {
  wrapper.unmount()
  document.body.innerHTML = ''
})

describe('command palette', () => {
  it('opens focused, with an empty query and the first entry selected', async () => {
    expect(document.activeElement).toBe(input())
    expect(entries()).toHaveLength(8)
    expect(selectedLabel()).toBe('Go to Dashboard')
    await type('bible')
    ui.closeCommandPalette()
    await flushPromises()
    ui.openCommandPalette()
    await flushPromises()
    expect(input()?.value).toBe('')
    expect(entries()).toHaveLength(8)
  })

  it('typing "note" leaves only Notations, and Down at the last entry stays there', async () => {
    await type('note')
    expect(entries().map((entry) => entry.textContent?.trim())).toEqual(['Notations'])
    await press('ArrowDown')
    expect(selectedLabel()).toBe('Notations')
  })

  it('moves with the arrows, stops at both ends and reselects the first entry on a new query', async () => {
    await press('ArrowUp')
    expect(selectedLabel()).toBe('Go to Dashboard')
    await press('ArrowDown')
    await press('ArrowDown')
    expect(selectedLabel()).toBe('Reading Plans')
    await type('s')
    expect(selectedLabel()).toBe(entries()[0]?.textContent?.trim())
  })

  it('Enter runs the selected entry: navigates and closes', async () => {
    await press('ArrowDown')
    await press('Enter')
    expect(router.currentRoute.value.name).toBe('bible')
    expect(ui.commandPaletteOpen).toBe(false)
  })

  it('clicking an entry runs it; pointing at one selects it', async () => {
    entries()[6]?.dispatchEvent(new MouseEvent('mousemove', { bubbles: true }))
    await flushPromises()
    expect(selectedLabel()).toBe('Inbox')
    entries()[6]?.click()
    await flushPromises()
    expect(router.currentRoute.value.name).toBe('inbox')
    expect(ui.commandPaletteOpen).toBe(false)
  })

  it('shows "No results" for a query that matches nothing', async () => {
    await type('zebra')
    expect(entries()).toHaveLength(0)
    expect(document.querySelector('.k-palette__empty')?.textContent).toBe('No results')
    await press('Enter')
    expect(router.currentRoute.value.name).toBe('dashboard')
  })

  it.each([
    ['Escape', () => press('Escape')],
    [
      'a backdrop click',
      async () => {
        document.querySelector<HTMLElement>('.k-palette__backdrop')?.click()
        await flushPromises()
      },
    ],
  ])('%s closes it', async (_case, close) => {
    await close()
    expect(ui.commandPaletteOpen).toBe(false)
    expect(input()).toBeNull()
  })
})
