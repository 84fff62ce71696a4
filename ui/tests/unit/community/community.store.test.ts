import { describe, expect, it } from 'vitest'
import { setOnline } from '../support/loadApp'
import { useStoresAgainstService } from '../../support/storesAgainstService'
import type { PostBody } from '@/utils/communityPost'

// The community store against the real account service, through a recording proxy that can
// refuse a request, as a failing service would.

const backend = useStoresAgainstService('community')

/** A post made by another user straight through the service. */
async function postAs(token: string, body: PostBody): Promise<string> {
  const response = await fetch(`${backend.service.baseUrl}/api/community`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', authorization: `Bearer ${token}` },
    body: JSON.stringify(body),
  })
  return ((await response.json()) as { id: string }).id
}

/** A signed-in user's fresh community store, talking to the service through the proxy. */
const signedInStore = () =>
  backend.signedInStore(async () => (await import('@/stores/community.store')).useCommunityStore())

const feedLoads = () =>
  backend.proxy.requests.filter((request) => request.path.startsWith('/api/community?'))

const post = (visibility: 'Private' | 'Public', body: string): PostBody => ({
  kind: 'Post',
  visibility,
  title: '',
  body,
  verseRef: null,
  tags: [],
  deck: null,
})

const bodies = (posts: { body: string }[]) => posts.map((item) => item.body)

describe('the community store', () => {
  it('loads each feed once when the tabs are switched twice within two minutes', async () => {
    const community = await signedInStore()
    await postAs(await backend.register('Priscilla'), post('Public', 'From Priscilla'))
    await community.create(post('Private', 'Mine only'))

    for (const feed of ['everyone', 'mine', 'everyone', 'mine'] as const) {
      await community.fetchFeed(feed)
    }
    expect(feedLoads().map((request) => request.path)).toEqual([
      '/api/community?feed=everyone&take=30',
      '/api/community?feed=mine&take=30',
    ])
    expect(bodies(community.postsFor('mine'))).toEqual(['Mine only'])
    expect(community.postsFor('everyone').some((item) => item.body === 'From Priscilla')).toBe(true)

    await community.fetchFeed('mine', true)
    expect(feedLoads()).toHaveLength(3)
  })

  it('puts a private post in Mine only, adds it to Everyone when made public, and removes it again', async () => {
    const community = await signedInStore()
    const created = await community.create(post('Private', 'Quiet time'))
    expect(bodies(community.minePosts)).toEqual(['Quiet time'])
    expect(community.everyonePosts).toEqual([])

    await community.update(created.id, post('Public', 'Quiet time'))
    expect(bodies(community.everyonePosts)).toEqual(['Quiet time'])
    expect(community.minePosts.map((item) => item.visibility)).toEqual(['Public'])

    await community.update(created.id, post('Private', 'Quiet time'))
    expect(community.everyonePosts).toEqual([])
    expect(bodies(community.minePosts)).toEqual(['Quiet time'])
  })

  it('hides a reported post at once and after a forced refresh, until the store is reset', async () => {
    const community = await signedInStore()
    const id = await postAs(await backend.register('Priscilla'), post('Public', 'Reported'))
    await community.fetchFeed('everyone')
    await community.report(id, 'Reported from community feed')
    expect(community.visibleEveryonePosts.some((item) => item.id === id)).toBe(false)
    expect(backend.proxy.requestsTo('POST', `/api/community/${id}/reports`)[0]?.body).toEqual({
      reason: 'Reported from community feed',
    })

    await community.fetchFeed('everyone', true)
    expect(community.postsFor('everyone').some((item) => item.id === id)).toBe(false)
    community.reset()
    expect(community.reportedIds.size).toBe(0)
  })

  it('keeps a feed and reports the failure when a load fails; a write failure rejects with its own text', async () => {
    const community = await signedInStore()
    await community.create(post('Private', 'Kept'))
    await community.fetchFeed('mine', true)
    backend.proxy.route('GET', '/api/community', () => ({
      status: 500,
      body: { title: 'Internal Server Error' },
    }))
    await community.fetchFeed('mine', true)
    expect(community.error).toBe('Failed to load community posts.')
    expect(bodies(community.minePosts)).toEqual(['Kept'])
    expect(community.isLoading).toBe(false)

    await expect(community.create(post('Private', ' '))).rejects.toMatchObject({
      name: 'ActionFailure',
      message: 'Write something in the body.',
    })
    // The write's failure is the caller's to show beside it; the feed's stays as it was.
    expect(community.error).toBe('Failed to load community posts.')
    expect(bodies(community.minePosts)).toEqual(['Kept'])
    expect(community.isSaving).toBe(false)
  })

  it('asks nothing while offline and shows no error', async () => {
    const community = await signedInStore()
    setOnline(false)
    await community.fetchFeed('everyone', true)
    expect(feedLoads()).toEqual([])
    expect(community.error).toBeNull()
  })

  it('removes a deleted post from both feeds', async () => {
    const community = await signedInStore()
    const created = await community.create(post('Public', 'Gone soon'))
    await community.remove(created.id)
    expect([community.minePosts, community.everyonePosts]).toEqual([[], []])
  })
})
