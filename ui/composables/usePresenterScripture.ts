import { computed, onScopeDispose, ref, shallowRef, toRef } from 'vue'
import { useKToast } from '@/composables/useKToast'
import type { BibleBook } from '@/services/bible.service'
import { useBibleChaptersStore } from '@/stores/bibleChapters.store'
import { translationApiCode, useBiblePreferencesStore } from '@/stores/biblePreferences.store'
import { usePresenterStore } from '@/stores/presenter.store'
import { createLatestRequest } from '@/utils/latestRequest'
import {
  chapterFailureMessage,
  chapterLabel,
  chapterSlides,
  isAbortError,
} from '@/utils/presenterLibrary'
import type { ScriptureSlide } from '@/utils/presenterSlides'

export type ScriptureStage = 'books' | 'chapters' | 'verses'

/** The operator's scripture library: books, chapters, verses, and the chapter fetch behind them. */
export function usePresenterScripture() {
  const presenter = usePresenterStore()
  const preferences = useBiblePreferencesStore()
  const chapters = useBibleChaptersStore()
  const toast = useKToast()
  const request = createLatestRequest()

  const stage = ref<ScriptureStage>('books')
  const selectedBook = shallowRef<BibleBook | null>(null)
  const loadingChapter = ref<number | null>(null)
  const chapterLoading = ref(false)
  const loadedLabel = ref('')
  const verses = shallowRef<ScriptureSlide[]>([])
  const sharedPlanId = toRef(presenter, 'sharedPlanId')

  const chapterShown = computed(() => {
    const first = verses.value[0]
    return first !== undefined && presenter.session.slides[0]?.verseRef === first.verseRef
  })

  async function loadChapter(chapter: number): Promise<void> {
    const book = selectedBook.value
    if (book === null) return
    const ticket = request.start()
    const isLatestChoice = presenter.startChoice()
    chapterLoading.value = true
    loadingChapter.value = chapter
    verses.value = []
    const label = chapterLabel(book, chapter)
    try {
      const translation = translationApiCode(preferences.effectivePresenterTranslationId)
      const answer = await chapters.getChapter(book.shortName, chapter, translation, ticket.signal)
      // A later choice (or "Back") owns the screen now: this answer changes nothing.
      if (!ticket.isCurrent()) return
      const slides = chapterSlides(answer, label)
      // The operator chose something else meanwhile: the chapter waits here for a verse click.
      if (isLatestChoice()) presenter.loadSlides(slides, sharedPlanId.value)
      verses.value = slides
      loadedLabel.value = label
      stage.value = 'verses'
      toast.success('Chapter loaded', `${label} ready to present`)
    } catch (error) {
      if (!ticket.isCurrent() || isAbortError(error)) return
      loadingChapter.value = null
      stage.value = 'chapters'
      toast.error('Could not load chapter', chapterFailureMessage(error))
    } finally {
      if (ticket.isCurrent()) chapterLoading.value = false
    }
  }

  function chooseBook(book: BibleBook): void {
    selectedBook.value = book
    stage.value = 'chapters'
  }

  function backToBooks(): void {
    request.cancel()
    chapterLoading.value = false
    selectedBook.value = null
    loadingChapter.value = null
    verses.value = []
    stage.value = 'books'
  }

  function backToChapters(): void {
    request.cancel()
    chapterLoading.value = false
    loadingChapter.value = null
    verses.value = []
    stage.value = 'chapters'
  }

  function chooseVerse(index: number): void {
    if (!chapterShown.value) presenter.loadSlides(verses.value, sharedPlanId.value)
    presenter.goTo(index)
  }

  /** Shares the live verse with a plan's members from now on, also for the chapter on screen. */
  function shareWithPlan(planId: string | null): void {
    presenter.shareWithPlan(planId)
    if (!chapterShown.value) return
    const { slides, currentIndex } = presenter.session
    presenter.loadSlides(slides, planId, currentIndex, { keepBlanked: true })
  }

  onScopeDispose(() => request.cancel())

  return {
    stage,
    selectedBook,
    loadingChapter,
    chapterLoading,
    loadedLabel,
    verses,
    chapterShown,
    loadChapter,
    chooseBook,
    backToBooks,
    backToChapters,
    chooseVerse,
    sharedPlanId,
    shareWithPlan,
  }
}
