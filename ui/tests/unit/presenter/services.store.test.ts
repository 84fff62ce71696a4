import { createPinia, getActivePinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { nextTick } from 'vue'
import { usePresenterStore } from '@/stores/presenter.store'
import { useServicesStore, type NewServiceItem } from '@/stores/services.store'
import { LOCAL_SERVICES_KEY } from '@/services/serviceOrder.service'
import { failureText } from '@/utils/actionFailure'
import type { ServiceItem } from '@/utils/serviceRecords'
import { DECK, HYMN, WELCOME } from '../../support/serviceItems'

/** A fixture item as a library panel hands it over, before the store gives it an id. */
const newItem = ({ kind, title, content }: ServiceItem) =>
  ({ kind, title, content }) as NewServiceItem

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
})

afterEach(() => {
  // A presenter left alive would keep answering on the shared display channel.
  usePresenterStore(getActivePinia()).$dispose()
})

/** A store holding one open service of a song, a deck and a text, in that order. */
async function threeItemService() {
  const services = useServicesStore()
  await services.create('Sunday 20 December')
  for (const item of [HYMN, DECK, WELCOME]) await services.addItem(newItem(item))
  return services
}

const titles = (services: ReturnType<typeof useServicesStore>) =>
  services.current?.items.map((item) => item.title)

/** What a fresh window of the app reads back from storage. */
async function reopened(id: string) {
  setActivePinia(createPinia())
  const services = useServicesStore()
  await services.refresh()
  await services.open(id)
  return services
}

/** Fills local storage until it refuses writes, as a browser whose quota is used up does. */
function fillStorage(): void {
  let chunk = 'x'.repeat(1_000_000)
  for (let key = 0; chunk.length > 0; key += 1) {
    try {
      localStorage.setItem(`filler-${key}`, chunk)
    } catch {
      chunk = chunk.slice(0, chunk.length / 2)
    }
  }
}

describe('keeping services', () => {
  it('keeps a new service with its items across a restart', async () => {
    const services = await threeItemService()
    const id = services.current!.id
    const again = await reopened(id)
    expect(again.summaries).toMatchObject([{ id, title: 'Sunday 20 December', itemCount: 3 }])
    expect(titles(again)).toEqual(['Morning hymn', 'Notices', 'Welcome'])
  })

  it('renames, and lists the latest saved first', async () => {
    const services = await threeItemService()
    const first = services.current!.id
    await services.create('Carol service')
    await services.open(first)
    await services.rename('  Advent 4  ')
    expect(services.summaries.map((summary) => summary.title)).toEqual([
      'Advent 4',
      'Carol service',
    ])
  })

  it('uses a past service as the start of a new one, leaving the past one as it was', async () => {
    const services = await threeItemService()
    const last = services.current!.id
    await services.duplicate(last)
    const copy = services.current!
    expect(copy.id).not.toBe(last)
    expect(copy.title).toBe('Sunday 20 December (copy)')
    await services.removeItem(copy.items[0]!.id)
    const again = await reopened(last)
    expect(titles(again)).toEqual(['Morning hymn', 'Notices', 'Welcome'])
  })

  it('deletes a service and closes it', async () => {
    const services = await threeItemService()
    await services.remove(services.current!.id)
    expect(services.current).toBeNull()
    expect(services.summaries).toEqual([])
    expect(JSON.parse(localStorage.getItem(LOCAL_SERVICES_KEY)!)).toEqual([])
  })

  it('says so when a listed service has gone meanwhile', async () => {
    const services = await threeItemService()
    const id = services.current!.id
    localStorage.removeItem(LOCAL_SERVICES_KEY)
    const opening = services.open(id)
    await expect(opening).rejects.toThrow('This service no longer exists.')
    expect(services.summaries).toEqual([])
  })

  it('puts the items back and explains when storage refuses the change', async () => {
    const services = await threeItemService()
    fillStorage()
    const adding = services.addItem(newItem(HYMN))
    await expect(adding).rejects.toThrow()
    expect(failureText(await adding.catch((error: unknown) => error))).toMatch(
      /^The change could not be saved\. The browser refused to store the service\./,
    )
    expect(titles(services)).toEqual(['Morning hymn', 'Notices', 'Welcome'])
  })
})

describe('editing the order', () => {
  it.each([
    ['up from the end', 2, -1, ['Morning hymn', 'Welcome', 'Notices']],
    ['down from the top', 0, 1, ['Notices', 'Morning hymn', 'Welcome']],
    ['up from the top', 0, -1, ['Morning hymn', 'Notices', 'Welcome']],
    ['down from the end', 2, 1, ['Morning hymn', 'Notices', 'Welcome']],
  ])('moves an item %s', async (_case, index, delta, expected) => {
    const services = await threeItemService()
    await services.moveItemBy(services.current!.items[index]!.id, delta)
    expect(titles(services)).toEqual(expected)
    expect(titles(await reopened(services.current!.id))).toEqual(expected)
  })

  it('moves an item to a place, as a drop does', async () => {
    const services = await threeItemService()
    await services.moveItem(services.current!.items[2]!.id, 0)
    expect(titles(services)).toEqual(['Welcome', 'Morning hymn', 'Notices'])
  })

  it('sings the sections in the chosen order, repeats included', async () => {
    const services = await threeItemService()
    const hymn = services.current!.items[0]!
    await services.setSongOrder(hymn.id, ['Chorus', 'Verse 2', 'Chorus', 'Chorus'])
    await services.goLive(hymn.id)
    const presenter = usePresenterStore()
    expect(presenter.session.slides.slice(0, 4).map((slide) => slide.text)).toEqual([
      'Praise with elation',
      'Sweet the rain',
      'Praise with elation',
      'Praise with elation',
    ])
  })

  it('shows a linked song under the lyrics, kept with the service, and none again', async () => {
    const services = await threeItemService()
    const hymn = services.current!.items[0]!
    const texts = ['Le matin', '', 'La pluie']
    await services.setSongSecondLanguage(hymn.id, {
      source: 'song',
      songId: 'custom-matin',
      title: 'Matin',
      texts,
    })
    await services.goLive(hymn.id)
    const slides = usePresenterStore().session.slides.slice(0, 3)
    expect(slides.map((slide) => (slide.source === 'song' ? slide.secondText : null))).toEqual([
      'Le matin',
      undefined,
      'La pluie',
    ])
    const item = services.current!.items[0]!
    expect(item.kind === 'song' && item.content.second).toMatchObject({ songId: 'custom-matin' })
    await services.setSongSecondLanguage(hymn.id, null)
    const cleared = services.current!.items[0]!
    expect(cleared.kind === 'song' && 'second' in cleared.content).toBe(false)
  })
})

describe('presenting a service', () => {
  it('crosses from one item to the next and back with Next and Previous', async () => {
    const services = await threeItemService()
    const presenter = usePresenterStore()
    const [hymn, deck, welcome] = services.current!.items
    await services.goLive(hymn!.id, 3)
    expect(services.liveItemId).toBe(hymn!.id)
    expect(services.upNext).toMatchObject({ itemId: deck!.id, startsItem: true })

    presenter.next()
    expect(services.liveItemId).toBe(deck!.id)
    expect(presenter.currentSlide?.source).toBe('notation')
    presenter.next()
    presenter.next()
    expect(services.liveItemId).toBe(welcome!.id)
    expect(presenter.currentSlide?.text).toBe('Coffee after the service')
    expect(services.upNext).toBeNull()

    presenter.prev()
    presenter.prev()
    presenter.prev()
    expect(services.liveItemId).toBe(hymn!.id)
    expect(presenter.currentSlide?.text).toBe('Praise with elation')
  })

  it('goes to a slide of the live service without loading it again', async () => {
    const services = await threeItemService()
    const presenter = usePresenterStore()
    await services.goLive(services.current!.items[0]!.id)
    await services.goLive(services.current!.items[1]!.id, 1)
    const slides = presenter.session.slides
    await services.goLive(services.current!.items[0]!.id, 2)
    expect(presenter.session.slides).toBe(slides)
    expect(presenter.session.currentIndex).toBe(2)
  })

  it('keeps the showing slide when the live service is reordered', async () => {
    const services = await threeItemService()
    const presenter = usePresenterStore()
    const welcome = services.current!.items[2]!
    await services.goLive(welcome.id)
    await services.moveItem(welcome.id, 0)
    expect(presenter.session.currentIndex).toBe(0)
    expect(presenter.currentSlide?.text).toBe('Coffee after the service')
    expect(services.upNext?.slide.text).toBe('Morning has broken')
  })

  it('keeps the time the service went live while it stays live', async () => {
    const services = await threeItemService()
    const presenter = usePresenterStore()
    const [hymn, deck, welcome] = services.current!.items
    await services.goLive(hymn!.id)
    const startedAt = services.liveStatus.startedAt
    expect(Date.parse(startedAt!)).not.toBeNaN()
    await services.goLive(deck!.id)
    await services.moveItem(welcome!.id, 0)
    expect(services.liveStatus).toMatchObject({
      startedAt,
      serviceName: 'Sunday 20 December',
      item: { index: 2, title: 'Notices' },
    })
    presenter.loadSlides([{ ...presenter.session.slides[0]! }])
    expect(services.liveStatus).toMatchObject({ live: true, startedAt: null, items: [] })
  })

  it('sends the stage one trimmed line, and blank text takes it away', () => {
    const presenter = usePresenterStore()
    const services = useServicesStore()
    presenter.setStageMessage('  Two\n  minutes ')
    expect(services.liveStatus.message).toBe('Two minutes')
    presenter.setStageMessage('x'.repeat(500))
    expect(presenter.stageMessage).toHaveLength(120)
    presenter.setStageMessage('   ')
    expect(services.liveStatus.message).toBe('')
  })

  it('carries the plan chosen to follow along, also when chosen while live', async () => {
    const services = await threeItemService()
    const presenter = usePresenterStore()
    presenter.shareWithPlan('plan-7')
    await services.goLive(services.current!.items[0]!.id)
    expect(presenter.session.planId).toBe('plan-7')
    presenter.next()
    presenter.shareWithPlan(null)
    await nextTick()
    expect(presenter.session.planId).toBeNull()
    expect(presenter.session.currentIndex).toBe(1)
    expect(services.isLive).toBe(true)
  })

  it('is no longer live once the operator presents something else', async () => {
    const services = await threeItemService()
    const presenter = usePresenterStore()
    await services.goLive(services.current!.items[0]!.id)
    presenter.loadSlides([{ ...presenter.session.slides[0]! }])
    expect(services.isLive).toBe(false)
    expect(services.liveItemId).toBeNull()
  })
})
