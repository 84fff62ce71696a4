import { describe, expect, it } from 'vitest'
import { useStoresAgainstService } from '../../support/storesAgainstService'

// Every store that loads a user's data, against the real account service: an answer to a call
// begun before sign-out belongs to the previous user and must never reach the next one.

const backend = useStoresAgainstService('signout')

const signOut = async () =>
  (await import('@/stores/signOutResets.store')).useSignOutResets().resetAll()

interface Case {
  /** Makes the signed-in user's store and gives it something private to load. */
  signIn: () => Promise<unknown>
  held: [method: string, path: string]
  begin: (store: unknown) => Promise<unknown>
  /** The store's fields once the late answer has come, holding nothing of the previous user. */
  nothing: Record<string, unknown>
}

const communityStore = async () => {
  const store = (await import('@/stores/community.store')).useCommunityStore()
  await store.create({
    kind: 'Post',
    visibility: 'Private',
    title: '',
    body: 'Only me',
    verseRef: null,
    tags: [],
    deck: null,
  })
  return store
}
type CommunityStore = Awaited<ReturnType<typeof communityStore>>

const notesStore = async () => {
  const store = (await import('@/stores/notes.store')).useNotesStore()
  await store.create({ verseRef: 'PSA.23.1', content: 'Private', tags: [], isShared: false })
  return store
}
type NotesStore = Awaited<ReturnType<typeof notesStore>>

const plansStore = async () => {
  const store = (await import('@/stores/plans.store')).usePlansStore()
  await store.create({ title: 'Private plan', description: null, isPublic: false })
  return store
}
type PlansStore = Awaited<ReturnType<typeof plansStore>>

const NOTE = { verseRef: 'JHN.3.16', content: 'Late', tags: [], isShared: false }

const CASES: [string, Case][] = [
  [
    'community: the Mine feed',
    {
      signIn: communityStore,
      held: ['GET', '/api/community'],
      begin: (store) => (store as CommunityStore).fetchFeed('mine', true),
      nothing: { minePosts: [], everyonePosts: [], isLoading: false, error: null },
    },
  ],
  [
    'notes: the list',
    {
      signIn: notesStore,
      held: ['GET', '/api/notes'],
      begin: (store) => (store as NotesStore).fetchMyNotes(true),
      nothing: { notes: [], isLoading: false, error: null },
    },
  ],
  [
    'notes: a note being saved',
    {
      signIn: notesStore,
      held: ['POST', '/api/notes'],
      begin: (store) => (store as NotesStore).create(NOTE),
      nothing: { notes: [], isSaving: false, error: null },
    },
  ],
  [
    'plans: the list',
    {
      signIn: plansStore,
      held: ['GET', '/api/plans'],
      begin: (store) => (store as PlansStore).fetchMyPlans(true),
      nothing: { plans: [], activePlan: null, isLoading: false, error: null },
    },
  ],
]

describe('an answer that arrives after sign-out', () => {
  it.each(CASES)('is dropped by %s', async (_name, { signIn, held, begin, nothing }) => {
    const store = await backend.signedInStore(signIn)
    const request = backend.hold(...held)
    const late = begin(store)
    await request.arrived
    await signOut()
    request.release()
    await late
    const state = store as Record<string, unknown>
    const shown = Object.fromEntries(Object.keys(nothing).map((key) => [key, state[key]]))
    expect(shown).toEqual(nothing)
  })
})
