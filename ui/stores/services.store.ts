import { defineStore } from 'pinia'
import { computed, onScopeDispose, shallowRef, toRaw, watch } from 'vue'
import { createServiceRepository } from '@/services/serviceOrder.service'
import { ActionFailure } from '@/utils/actionFailure'
import { buildLiveStatus, type LiveServiceSource, type LiveStatus } from '@/utils/liveStatus'
import { chapterSlides } from '@/utils/presenterLibrary'
import type { PresenterSlide } from '@/utils/presenterSlides'
import {
  expandService,
  itemIndexAt,
  movedItem,
  nextPreview,
  passageSlides,
  storedItemSlides,
  type ExpandedService,
  type ItemRange,
} from '@/utils/serviceOrder'
import {
  newServiceId,
  summaryOf,
  tidyTitle,
  type ScriptureContent,
  type SecondLanguage,
  type Service,
  type ServiceItem,
  type ServiceSummary,
  type SongContent,
} from '@/utils/serviceRecords'
import { useBibleChaptersStore } from './bibleChapters.store'
import { usePresenterStore } from './presenter.store'
import { openStageOperatorLink } from './stageLink'

export type { Service, ServiceItem, ServiceSummary } from '@/utils/serviceRecords'

/** An item as a library panel hands it over; the store gives it its id. */
export type NewServiceItem = ServiceItem extends infer I
  ? I extends ServiceItem
    ? Omit<I, 'id'>
    : never
  : never

/** The service being presented: its flat slide list and the range of each item in it. */
interface LiveService extends LiveServiceSource {
  serviceId: string
  slides: PresenterSlide[]
  ranges: ItemRange[]
}

const nowIso = () => new Date().toISOString()

/** A service going live keeps the time it first went live while it stays live. */
function liveService(service: Service, expanded: ExpandedService, startedAt: string): LiveService {
  return {
    serviceId: service.id,
    title: service.title,
    startedAt,
    items: service.items.map(({ title, kind }) => ({ title, kind })),
    slides: expanded.slides,
    ranges: expanded.ranges,
  }
}

const why = (cause: unknown) => (cause instanceof Error && cause.message ? ` ${cause.message}` : '')

function failure(text: string, cause: unknown): ActionFailure {
  return new ActionFailure(`${text}${why(cause)}`, cause)
}

export const useServicesStore = defineStore('services', () => {
  const repository = createServiceRepository()
  const presenter = usePresenterStore()
  const chapters = useBibleChaptersStore()

  const summaries = shallowRef<ServiceSummary[]>([])
  const current = shallowRef<Service | null>(null)
  const live = shallowRef<LiveService | null>(null)
  /** The open service's slides, item by item, for its list to show. */
  const currentSlides = shallowRef<ExpandedService>({ slides: [], ranges: [] })

  /** The live service is still what the presenter shows: no other choice replaced it. */
  const isLive = computed(
    () => live.value !== null && toRaw(presenter.session.slides) === live.value.slides,
  )
  const liveServiceId = computed(() => (isLive.value ? live.value!.serviceId : null))
  const liveRanges = computed(() => (isLive.value ? live.value!.ranges : []))
  const liveItemId = computed(() => {
    const index = itemIndexAt(liveRanges.value, presenter.session.currentIndex)
    return liveRanges.value[index]?.itemId ?? null
  })
  /** Next's slide: the next one in the item, or the next item's first at an item's end. */
  const upNext = computed(() => {
    const preview = nextPreview(liveRanges.value, presenter.session.currentIndex)
    if (preview === null) return null
    return {
      ...preview,
      slide: presenter.session.slides[preview.slideIndex]!,
      itemId: liveRanges.value[preview.itemIndex]!.itemId,
    }
  })

  /** What is live, for the stage display and the remotes. */
  const liveStatus = computed<LiveStatus>(() =>
    buildLiveStatus({
      slides: presenter.session.slides,
      currentIndex: presenter.session.currentIndex,
      isBlanked: presenter.isBlanked,
      textHidden: presenter.textHidden,
      message: presenter.stageMessage,
      service: isLive.value ? live.value : null,
    }),
  )

  // Every stage display follows what is live; a stage window that opens asks for it first.
  const stageLink = openStageOperatorLink(() => liveStatus.value)
  watch(liveStatus, () => stageLink.send())
  onScopeDispose(() => stageLink.close())

  async function refresh(): Promise<void> {
    try {
      summaries.value = await repository.list()
    } catch (cause) {
      throw failure('The services could not be read.', cause)
    }
  }

  async function open(id: string): Promise<void> {
    let service: Service | null
    try {
      service = await repository.load(id)
    } catch (cause) {
      throw failure('The service could not be opened.', cause)
    }
    if (service === null) {
      summaries.value = summaries.value.filter((summary) => summary.id !== id)
      throw new ActionFailure('This service no longer exists.', null)
    }
    current.value = service
  }

  function close(): void {
    current.value = null
  }

  function remember(service: Service): void {
    const others = summaries.value.filter((summary) => summary.id !== service.id)
    summaries.value = [summaryOf(service), ...others]
  }

  /** Writes the whole service; a refused write puts the one before it back. */
  async function store(next: Service, before: Service | null): Promise<void> {
    current.value = next
    try {
      remember(await repository.save(next))
    } catch (cause) {
      if (current.value === next) current.value = before
      throw failure('The change could not be saved.', cause)
    }
    if (liveServiceId.value === next.id) await refreshLive(next)
  }

  async function change(edit: (service: Service) => Service): Promise<void> {
    const before = current.value
    if (before === null) return
    await store(edit(before), before)
  }

  async function create(title: string): Promise<void> {
    const now = nowIso()
    const service: Service = {
      id: newServiceId('service'),
      title: tidyTitle(title),
      createdAt: now,
      updatedAt: now,
      items: [],
    }
    await store(service, current.value)
  }

  /** Keeps an imported service as a new one and opens it. */
  async function adopt(service: Service): Promise<void> {
    await store(service, current.value)
  }

  const rename = (title: string) => change((service) => ({ ...service, title: tidyTitle(title) }))

  /** "Use as a start": a copy of a past service, opened for this week's changes. */
  async function duplicate(id: string): Promise<void> {
    const title = summaries.value.find((summary) => summary.id === id)?.title ?? ''
    let copy: Service | null
    try {
      copy = await repository.duplicate(id, tidyTitle(`${title} (copy)`))
    } catch (cause) {
      throw failure('The service could not be copied.', cause)
    }
    if (copy === null) throw new ActionFailure('This service no longer exists.', null)
    remember(copy)
    current.value = copy
  }

  async function remove(id: string): Promise<void> {
    try {
      await repository.remove(id)
    } catch (cause) {
      throw failure('The service could not be deleted.', cause)
    }
    summaries.value = summaries.value.filter((summary) => summary.id !== id)
    if (current.value?.id === id) current.value = null
  }

  const withItems = (service: Service, items: ServiceItem[]): Service => ({ ...service, items })

  function addItem(item: NewServiceItem): Promise<void> {
    const added = { ...item, id: newServiceId('item') }
    return change((service) => withItems(service, [...service.items, added]))
  }

  function removeItem(itemId: string): Promise<void> {
    return change((service) =>
      withItems(
        service,
        service.items.filter((item) => item.id !== itemId),
      ),
    )
  }

  function moveItem(itemId: string, to: number): Promise<void> {
    return change((service) => {
      const from = service.items.findIndex((item) => item.id === itemId)
      return withItems(service, movedItem(service.items, from, to))
    })
  }

  function moveItemBy(itemId: string, delta: number): Promise<void> {
    const from = current.value?.items.findIndex((item) => item.id === itemId) ?? -1
    return from === -1 ? Promise.resolve() : moveItem(itemId, from + delta)
  }

  function changeSong(itemId: string, update: (content: SongContent) => SongContent) {
    return change((service) =>
      withItems(
        service,
        service.items.map((item) =>
          item.id === itemId && item.kind === 'song'
            ? { ...item, content: update(item.content) }
            : item,
        ),
      ),
    )
  }

  function setSongOrder(itemId: string, order: string[]): Promise<void> {
    return changeSong(itemId, (content) => ({ ...content, order }))
  }

  /** Shows the song with a second language under its lyrics, or, for null, with none. */
  function setSongSecondLanguage(itemId: string, second: SecondLanguage | null): Promise<void> {
    return changeSong(itemId, (content) => {
      const chosen: SongContent = { ...content, second: second ?? undefined }
      if (!second) delete chosen.second
      return chosen
    })
  }

  // --- Presenting --------------------------------------------------------------------------

  async function passage(content: ScriptureContent): Promise<PresenterSlide[]> {
    const answer = await chapters.getChapter(content.book, content.chapter, content.translation)
    const label = `${content.bookName} ${content.chapter}`
    return passageSlides(content, chapterSlides(answer, label))
  }

  /** Each item's slides; a passage no Bible here can give has none, and its title is reported. */
  async function itemSlides(service: Service) {
    const unavailable: string[] = []
    const slides = await Promise.all(
      service.items.map(async (item) => {
        if (item.kind !== 'scripture') return storedItemSlides(item)
        try {
          return await passage(item.content)
        } catch {
          unavailable.push(item.title)
          return []
        }
      }),
    )
    const byItem = new Map(service.items.map((item, index) => [item.id, slides[index]!]))
    return { expanded: expandService(service.items, (item) => byItem.get(item.id)!), unavailable }
  }

  /**
   * Presents the open service from an item's slide: its slides become the presenter's one
   * list. Answers the titles of passages that could not be loaded (they show no slides).
   */
  async function goLive(itemId: string, slideInItem = 0): Promise<string[]> {
    const service = current.value
    if (service === null) return []
    const liveRange = liveServiceId.value === service.id ? liveRangeOf(itemId) : null
    if (liveRange !== null && liveRange.count > 0) {
      presenter.goTo(liveRange.start + Math.min(slideInItem, liveRange.count - 1))
      return []
    }
    const isLatestChoice = presenter.startChoice()
    const { expanded, unavailable } = await itemSlides(service)
    if (!isLatestChoice()) return unavailable
    const range = expanded.ranges.find((candidate) => candidate.itemId === itemId)
    if (range === undefined || range.count === 0) {
      throw new ActionFailure('This item has no slides to present.', null)
    }
    const startedAt = liveServiceId.value === service.id ? live.value!.startedAt : nowIso()
    presenter.loadSlides(
      expanded.slides,
      presenter.sharedPlanId,
      range.start + Math.min(slideInItem, range.count - 1),
    )
    live.value = liveService(service, expanded, startedAt)
    return unavailable
  }

  watch(current, async (service) => {
    if (service === null) {
      currentSlides.value = { slides: [], ranges: [] }
      return
    }
    const { expanded } = await itemSlides(service)
    if (current.value === service) currentSlides.value = expanded
  })

  // A plan chosen to follow along while the service is live follows from the slide showing.
  watch(
    () => presenter.sharedPlanId,
    (planId) => {
      if (!isLive.value) return
      const { currentIndex } = presenter.session
      presenter.loadSlides(live.value!.slides, planId, currentIndex, { keepBlanked: true })
    },
  )

  /** A change to the live service reaches the presentation, on the slide that was showing. */
  async function refreshLive(service: Service): Promise<void> {
    const showing = presenter.currentSlide?.verseRef
    const { expanded } = await itemSlides(service)
    if (liveServiceId.value !== service.id) return
    const index = expanded.slides.findIndex((slide) => slide.verseRef === showing)
    const start = index === -1 ? presenter.session.currentIndex : index
    presenter.loadSlides(expanded.slides, presenter.sharedPlanId, start, { keepBlanked: true })
    live.value = liveService(service, expanded, live.value!.startedAt)
  }

  /** The range of an item in the live presentation, or null when it is not live. */
  const liveRangeOf = (itemId: string) =>
    liveRanges.value.find((range) => range.itemId === itemId) ?? null

  return {
    summaries,
    current,
    isLive,
    liveServiceId,
    liveItemId,
    liveStatus,
    upNext,
    refresh,
    open,
    close,
    create,
    adopt,
    rename,
    duplicate,
    remove,
    addItem,
    removeItem,
    moveItem,
    moveItemBy,
    setSongOrder,
    setSongSecondLanguage,
    goLive,
    currentSlides,
  }
})
