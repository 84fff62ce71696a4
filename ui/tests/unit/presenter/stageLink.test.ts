import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { usePresenterStore } from '@/stores/presenter.store'
import { useServicesStore, type NewServiceItem } from '@/stores/services.store'
import { openStageLink } from '@/stores/stageLink'
import type { LiveStatus } from '@/utils/liveStatus'
import type { ServiceItem } from '@/utils/serviceRecords'
import { HYMN, WELCOME } from '../../support/serviceItems'

const openEnds: { close(): void }[] = []
let pinia = createPinia()

beforeEach(() => {
  localStorage.clear()
  pinia = createPinia()
  setActivePinia(pinia)
})

afterEach(() => {
  openEnds.splice(0).forEach((end) => end.close())
  // Live stores would go on answering on the shared channel in the next test.
  useServicesStore(pinia).$dispose()
  usePresenterStore(pinia).$dispose()
})

const newItem = ({ kind, title, content }: ServiceItem) =>
  ({ kind, title, content }) as NewServiceItem

/** The operator's window with a hymn and a welcome, the hymn live on its first slide. */
async function liveService() {
  const services = useServicesStore()
  await services.create('Advent 4')
  for (const item of [HYMN, WELCOME]) await services.addItem(newItem(item))
  await services.goLive(services.current!.items[0]!.id)
  return { services, presenter: usePresenterStore() }
}

/** A stage window's end of the channel, keeping every status it is sent. */
function stage() {
  const received: LiveStatus[] = []
  const link = openStageLink((status) => received.push(status))
  openEnds.push(link)
  const latest = async (check: (status: LiveStatus) => void) =>
    vi.waitFor(() => check(received.at(-1)!))
  return { link, received, latest }
}

function rawChannel() {
  const channel = new BroadcastChannel('kovalin:presenter-display')
  openEnds.push(channel)
  return channel
}

describe('the stage link', () => {
  it('gives a stage window that opens what is live now', async () => {
    await liveService()
    const { latest } = stage()
    await latest((status) =>
      expect(status).toMatchObject({
        serviceName: 'Advent 4',
        slide: { text: 'Morning has broken' },
        next: { kind: 'slide', text: 'Praise with elation' },
      }),
    )
  })

  it('sends every step and the stage message as they happen', async () => {
    const { presenter } = await liveService()
    const { latest } = stage()
    await latest((status) => expect(status.live).toBe(true))
    presenter.goTo(3)
    await latest((status) =>
      expect(status.next).toEqual({
        kind: 'item',
        title: 'Welcome',
        text: 'Coffee after the service',
      }),
    )
    presenter.setStageMessage('Wrap up')
    await latest((status) => expect(status.message).toBe('Wrap up'))
    presenter.toggleBlank()
    await latest((status) => expect(status.blanked).toBe(true))
  })

  it('passes a key pressed on the stage to the operator’s presentation', async () => {
    const { presenter } = await liveService()
    const { link } = stage()
    link.requestStep('next')
    await vi.waitFor(() => expect(presenter.session.currentIndex).toBe(1))
  })

  it('ignores a status that is not whole', async () => {
    const { received } = stage()
    const operator = rawChannel()
    operator.postMessage({ type: 'stage-status', status: { live: true, items: 'none' } })
    const good = await liveService()
    good.presenter.goTo(1)
    await vi.waitFor(() => expect(received.length).toBeGreaterThan(0))
    expect(received.every((status) => Array.isArray(status.items))).toBe(true)
  })
})
