import { afterEach, describe, expect, it } from 'vitest'
import type { VueWrapper } from '@vue/test-utils'
import { mountPlansList } from './plansList'
import { useStoresAgainstService } from '../../support/storesAgainstService'

const backend = useStoresAgainstService('plans-view')

let wrapper: VueWrapper | null = null
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
})

/** The plans screen of a fresh account holding plans of these titles. */
async function plansScreen(titles: string[]) {
  const plans = await backend.signedInStore(async () =>
    (await import('@/stores/plans.store')).usePlansStore(),
  )
  for (const title of titles) await plans.create({ title, description: null, isPublic: false })
  wrapper = await mountPlansList(plans)
  return wrapper
}

async function search(screen: VueWrapper, text: string) {
  await screen.get('input[type="search"]').setValue(text)
}

const emptyTitle = (screen: VueWrapper) => screen.find('.k-empty-state h3').text()
const buttonTexts = (screen: VueWrapper) => screen.findAll('button').map((button) => button.text())

describe('the plans list with nothing to show', () => {
  it.each<[string, string[], string, string, string]>([
    ['no plans at all', [], '', 'No reading plans yet', 'Create your first plan'],
    ['no plans and a search', [], 'psalms', 'No reading plans yet', 'Create your first plan'],
    [
      'plans but none matching',
      ['Gospels in 30 days'],
      'psalms',
      'No plans match “psalms”',
      'Clear search',
    ],
  ])('%s says so', async (_, titles, searched, title, action) => {
    const screen = await plansScreen(titles)
    await search(screen, searched)
    expect(emptyTitle(screen)).toBe(title)
    expect(buttonTexts(screen)).toContain(action)
  })

  it('lists the plans again when the search is cleared', async () => {
    const screen = await plansScreen(['Gospels in 30 days'])
    await search(screen, 'psalms')
    expect(buttonTexts(screen)).not.toContain('Create your first plan')
    await screen
      .findAll('button')
      .find((button) => button.text() === 'Clear search')!
      .trigger('click')
    expect(screen.find('.k-empty-state').exists()).toBe(false)
    expect(screen.text()).toContain('Gospels in 30 days')
  })
})
