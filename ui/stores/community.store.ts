import { defineStore } from 'pinia'
import { computed, ref, type Ref } from 'vue'
import { isOffline } from '@/env'
import { communityService } from '@/services/community.service'
import { actionFailure } from '@/utils/actionFailure'
import type { CommunityFeed, CommunityPost, PostBody } from '@/utils/communityPost'
import { useSignOutResets } from './signOutResets.store'

const FEED_CACHE_MS = 120000

const FAILURE = {
  load: 'Failed to load community posts.',
  create: 'Failed to publish community post.',
  update: 'Failed to update community post.',
  remove: 'Failed to delete community post.',
  report: 'Failed to report community post.',
} as const

const withoutPost = (posts: CommunityPost[], id: string) => posts.filter((post) => post.id !== id)

/** The post first, any older copy of it dropped. */
const putFirst = (posts: CommunityPost[], post: CommunityPost) => [
  post,
  ...withoutPost(posts, post.id),
]

/** The post replacing its copy where it stands, or first when the list has none. */
function replaceOrPutFirst(posts: CommunityPost[], post: CommunityPost): CommunityPost[] {
  if (!posts.some((existing) => existing.id === post.id)) return [post, ...posts]
  return posts.map((existing) => (existing.id === post.id ? post : existing))
}

export const useCommunityStore = defineStore('community', () => {
  const everyonePosts = ref<CommunityPost[]>([])
  const minePosts = ref<CommunityPost[]>([])
  // Reports are remembered only while the program runs.
  const reportedIds = ref<ReadonlySet<string>>(new Set())
  const isLoading = ref(false)
  const isSaving = ref(false)
  /** Why the last feed load failed; a failed write rejects with its own text instead. */
  const error = ref<string | null>(null)
  const loadedAt = ref<Record<CommunityFeed, number>>({ everyone: 0, mine: 0 })
  // Answers to calls begun before a sign-out belong to the previous user and are dropped.
  const session = useSignOutResets().join(forget)

  const visibleEveryonePosts = computed(() =>
    everyonePosts.value.filter((post) => !reportedIds.value.has(post.id)),
  )

  const feedList = (feed: CommunityFeed): Ref<CommunityPost[]> =>
    feed === 'everyone' ? everyonePosts : minePosts

  function postsFor(feed: CommunityFeed): CommunityPost[] {
    return feed === 'everyone' ? visibleEveryonePosts.value : minePosts.value
  }

  function isFresh(feed: CommunityFeed): boolean {
    return feedList(feed).value.length > 0 && Date.now() - loadedAt.value[feed] < FEED_CACHE_MS
  }

  async function fetchFeed(feed: CommunityFeed, force = false): Promise<void> {
    if (isOffline()) {
      error.value = null
      return
    }
    if (!force && isFresh(feed)) return
    const isCurrent = session.guard()
    isLoading.value = true
    error.value = null
    try {
      const posts = await communityService.getFeed(feed)
      if (!isCurrent()) return
      feedList(feed).value = posts
      loadedAt.value = { ...loadedAt.value, [feed]: Date.now() }
    } catch {
      if (isCurrent()) error.value = FAILURE.load
    } finally {
      if (isCurrent()) isLoading.value = false
    }
  }

  function invalidate(): void {
    loadedAt.value = { everyone: 0, mine: 0 }
  }

  /**
   * Runs a write whose answer `apply` keeps, only for the user who began it; success
   * invalidates, and a failure rejects with the text to show beside the action.
   */
  async function write<T>(
    failure: string,
    run: () => Promise<T>,
    apply: (result: T) => void,
    saving = false,
  ): Promise<T> {
    const isCurrent = session.guard()
    if (saving) isSaving.value = true
    try {
      const result = await run()
      if (!isCurrent()) return result
      apply(result)
      invalidate()
      return result
    } catch (cause) {
      throw actionFailure(cause, failure)
    } finally {
      if (saving && isCurrent()) isSaving.value = false
    }
  }

  function create(body: PostBody): Promise<CommunityPost> {
    return write(
      FAILURE.create,
      () => communityService.create(body),
      (post) => {
        minePosts.value = putFirst(minePosts.value, post)
        if (post.visibility === 'Public') everyonePosts.value = putFirst(everyonePosts.value, post)
      },
      true,
    )
  }

  function merge(post: CommunityPost): void {
    const hasMine = minePosts.value.some((existing) => existing.id === post.id)
    if (hasMine || post.isMine) minePosts.value = replaceOrPutFirst(minePosts.value, post)
    everyonePosts.value =
      post.visibility === 'Public'
        ? replaceOrPutFirst(everyonePosts.value, post)
        : withoutPost(everyonePosts.value, post.id)
  }

  function update(id: string, body: PostBody): Promise<CommunityPost> {
    return write(FAILURE.update, () => communityService.update(id, body), merge, true)
  }

  function forgetReport(id: string): void {
    const ids = new Set(reportedIds.value)
    ids.delete(id)
    reportedIds.value = ids
  }

  function remove(id: string): Promise<void> {
    return write(
      FAILURE.remove,
      () => communityService.delete(id),
      () => {
        minePosts.value = withoutPost(minePosts.value, id)
        everyonePosts.value = withoutPost(everyonePosts.value, id)
        forgetReport(id)
      },
    )
  }

  function report(id: string, reason: string | null = null): Promise<void> {
    return write(
      FAILURE.report,
      () => communityService.report(id, reason),
      () => {
        reportedIds.value = new Set([...reportedIds.value, id])
        everyonePosts.value = withoutPost(everyonePosts.value, id)
      },
    )
  }

  function forget(): void {
    everyonePosts.value = []
    minePosts.value = []
    reportedIds.value = new Set()
    isLoading.value = false
    isSaving.value = false
    error.value = null
    invalidate()
  }

  return {
    everyonePosts,
    minePosts,
    reportedIds,
    isLoading,
    isSaving,
    error,
    visibleEveryonePosts,
    postsFor,
    fetchFeed,
    create,
    update,
    remove,
    report,
    invalidate,
    reset: session.reset,
  }
})
