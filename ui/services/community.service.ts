import type { CommunityFeed, CommunityPost, PostBody } from '@/utils/communityPost'
import { readPost } from '@/utils/communityPost'
import { apiClient } from './apiClient'

// Only the first page of a feed is ever shown, so `before` is never sent.
const FEED_PAGE_SIZE = 30

function postOf(value: unknown): CommunityPost {
  const post = readPost(value)
  if (!post) throw new Error('The service answered without a community post.')
  return post
}

export const communityService = {
  async getFeed(feed: CommunityFeed, take = FEED_PAGE_SIZE): Promise<CommunityPost[]> {
    const posts = await apiClient.get<unknown>('/api/community', { feed, take })
    if (!Array.isArray(posts)) throw new Error('The service answered without a list of posts.')
    return posts.map(readPost).filter((post) => post !== null)
  },
  async create(body: PostBody): Promise<CommunityPost> {
    return postOf(await apiClient.post<unknown>('/api/community', body))
  },
  async update(id: string, body: PostBody): Promise<CommunityPost> {
    return postOf(await apiClient.put<unknown>(`/api/community/${encodeURIComponent(id)}`, body))
  },
  async delete(id: string): Promise<void> {
    await apiClient.delete(`/api/community/${encodeURIComponent(id)}`)
  },
  async report(id: string, reason: string | null): Promise<void> {
    await apiClient.post(`/api/community/${encodeURIComponent(id)}/reports`, { reason })
  },
}
