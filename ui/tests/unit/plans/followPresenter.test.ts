import { createPinia } from 'pinia'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { defineComponent } from 'vue'
import { mount, type VueWrapper } from '@vue/test-utils'
import { linkPresenterToHub } from '@/bootstrap'
import type { CollaborationHub } from '@/services/collaborationHub'
import { usePresenterStore } from '@/stores/presenter.store'
import { parseLiveVerse, type LiveVerse } from '@/utils/presenterFollow'
import type { ScriptureSlide } from '@/utils/presenterSlides'
import {
  eventuallyOnHub,
  HUB_TEST_TIMEOUT_MS,
  nextEvent,
  usePlanOnHub,
} from '../../support/planHub'

describe('the live verse a presenter pushes', () => {
  it.each<[string, unknown, LiveVerse | null]>([
    ['a book code', 'JHN.3.16', { book: 'JHN', chapter: 3, verse: 16 }],
    ['a book name from the web text service', 'John.3.16', { book: 'JHN', chapter: 3, verse: 16 }],
    ['a numbered book', '1CO.13.4', { book: '1CO', chapter: 13, verse: 4 }],
    ['a notation slide', 'notation-1', null],
    ['a chapter the book does not have', 'JUD.2.1', null],
    ['an unknown book', 'XYZ.1.1', null],
    ['verse zero', 'JHN.3.0', null],
    ['no text at all', 42, null],
  ])('read from %s', (_case, verseRef, verse) => {
    expect(parseLiveVerse(verseRef)).toEqual(verse)
  })
})

// The reader's side of the live verse through the real hub of the local account service: the
// member's window follows the plan's presenter, whose store pushes as the app wires it.

const bed = usePlanOnHub()
let reader: VueWrapper | null = null
let windowHub: CollaborationHub | null = null

const john3 = (n: number): ScriptureSlide => ({
  source: 'scripture',
  verseRef: `JHN.3.${n}`,
  text: `Verse ${n}`,
  book: 'JHN',
  chapter: 3,
  verse: n,
})

/** The member's window: its own hub client and a screen using the follow composable. */
async function memberReader(seen: LiveVerse[]) {
  vi.stubEnv('VITE_API_BASE_URL', bed.service.baseUrl)
  vi.resetModules()
  const { createPinia: createWindowPinia } = await import('pinia')
  const { tokenStore } = await import('@/services/tokenStore')
  const { collaborationHub } = await import('@/services/collaborationHub')
  const { useFollowPresenter } = await import('@/composables/useFollowPresenter')
  windowHub = collaborationHub
  await tokenStore.set(bed.member.token)
  const Screen = defineComponent((_props, { expose }) => {
    expose(useFollowPresenter((verse) => seen.push(verse)))
    return () => null
  })
  reader = mount(Screen, { global: { plugins: [createWindowPinia()] } })
  return reader.vm as unknown as { follow(planId: string | null): void }
}

/** The owner's presenter, linked to the owner's hub client, with John 3 loaded for the plan. */
function presenterForPlan() {
  const presenter = usePresenterStore(createPinia())
  linkPresenterToHub(presenter, bed.hubFor(bed.owner), '#/presenter')
  presenter.loadSlides([1, 2, 3, 4].map(john3), bed.planId)
  return presenter
}

afterEach(async () => {
  reader?.unmount()
  reader = null
  await windowHub?.disconnect()
  windowHub = null
  vi.unstubAllEnvs()
})

describe('following the presenter', { timeout: HUB_TEST_TIMEOUT_MS }, () => {
  it('moves to each verse the presenter steps to until it is switched off', async () => {
    const seen: LiveVerse[] = []
    const screen = await memberReader(seen)
    screen.follow(bed.planId)
    const presenter = presenterForPlan()
    // The member's join may still be on its way: step until a verse arrives.
    await eventuallyOnHub(() => {
      presenter.goTo(1)
      return seen.length
    }).toBeGreaterThan(0)
    presenter.goTo(3)
    await eventuallyOnHub(() => seen.at(-1)).toEqual({ book: 'JHN', chapter: 3, verse: 4 })

    screen.follow(null)
    const before = seen.length
    presenter.goTo(2)
    // A push through another member's client arrives after anything the step above sent.
    const other = bed.hubFor(bed.member)
    await other.joinPlan(bed.planId)
    const marker = nextEvent(other, 'PresenterVerseChanged')
    presenter.goTo(0)
    expect(await marker).toMatchObject({ verseRef: 'JHN.3.1' })
    expect(seen.length).toBe(before)
  })
})
