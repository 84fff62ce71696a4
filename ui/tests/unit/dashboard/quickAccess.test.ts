import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { createMemoryHistory, createRouter } from 'vue-router'
import QuickAccess from '@/components/dashboard/QuickAccess.vue'
import { routes } from '@/router/routes'

describe('quick access', () => {
  it('links each screen under the title the rest of the app gives it', async () => {
    const router = createRouter({ history: createMemoryHistory(), routes })
    await router.push('/login')
    const cards = mount(QuickAccess, { global: { plugins: [router] } }).findAll('a')
    expect(
      cards.map((card) => [
        card.find('.quick-access__title').text(),
        card.find('.quick-access__text').text(),
        card.attributes('href'),
      ]),
    ).toEqual([
      ['Bible', 'Read & search', '/bible'],
      ['Reading plans', 'Browse & manage', '/plans'],
      ['Notations', 'Verse reflections', '/notes'],
      ['Presenter', 'Sunday display', '/presenter'],
    ])
  })
})
