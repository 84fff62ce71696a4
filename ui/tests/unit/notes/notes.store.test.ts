import { describe, expect, it } from 'vitest'
import { forwardTo, type LoopbackServer } from '../support/loopbackServer'
import { setOnline } from '../support/loadApp'
import { useStoresAgainstService } from '../../support/storesAgainstService'

// The notes store against the real account service, through a recording proxy that can
// refuse a request, as a failing or unreachable service would.

const backend = useStoresAgainstService('notes')

/** A signed-in user's fresh notes store, talking to the service through the proxy. */
const signedInStore = () =>
  backend.signedInStore(async () => (await import('@/stores/notes.store')).useNotesStore())

const failOnce = (target: LoopbackServer) => {
  let failed = false
  const forward = forwardTo(backend.service.baseUrl)
  target.route('GET', '/api/notes', (request) => {
    if (failed) return forward(request)
    failed = true
    return { status: 500, body: { title: 'Internal Server Error' } }
  })
}

const note = { verseRef: 'JHN.3.16', content: 'Loved', tags: ['faith'], isShared: false }

describe('the notes store', () => {
  it('a note created after a failed first load does not hide the others from the next load', async () => {
    const notes = await signedInStore()
    await notes.create(note)
    notes.reset()
    failOnce(backend.proxy)
    await notes.fetchMyNotes()
    expect(notes.error).toBe('Failed to load notes.')
    await notes.create({ ...note, content: 'Second' })
    await notes.fetchMyNotes()
    expect(notes.error).toBeNull()
    expect(notes.notes.map((item) => item.content)).toEqual(['Second', 'Loved'])
    expect(backend.proxy.requestsTo('GET', '/api/notes')).toHaveLength(2)
  })

  it.each([
    ['a second load within five minutes makes no request', () => Promise.resolve(), 1],
    [
      'after an update it always asks',
      async (notes: Awaited<ReturnType<typeof signedInStore>>) => {
        await notes.update(notes.notes[0]!.id, { content: 'Edited', tags: [], isShared: true })
      },
      2,
    ],
  ])('%s', async (_case, between, requests) => {
    const notes = await signedInStore()
    await notes.create(note)
    await notes.fetchMyNotes(true)
    await between(notes)
    await notes.fetchMyNotes()
    expect(backend.proxy.requestsTo('GET', '/api/notes')).toHaveLength(requests)
  })

  it('offline keeps the list, clears the error and asks nothing', async () => {
    const notes = await signedInStore()
    await notes.create(note)
    failOnce(backend.proxy)
    await notes.fetchMyNotes(true)
    expect(notes.error).toBe('Failed to load notes.')
    setOnline(false)
    await notes.fetchMyNotes(true)
    expect(notes.error).toBeNull()
    expect(notes.notes).toHaveLength(1)
    expect(backend.proxy.requestsTo('GET', '/api/notes')).toHaveLength(1)
  })

  it.each([
    [
      'create',
      (notes: Awaited<ReturnType<typeof signedInStore>>) =>
        notes.create({ ...note, tags: Array(21).fill('t') }),
      'At most 20 tags are allowed.',
    ],
    [
      'update',
      (notes: Awaited<ReturnType<typeof signedInStore>>) =>
        notes.update('00000000-0000-4000-8000-000000000000', {
          content: 'x',
          tags: [],
          isShared: false,
        }),
      'Note not found.',
    ],
    [
      'remove',
      (notes: Awaited<ReturnType<typeof signedInStore>>) =>
        notes.remove('00000000-0000-4000-8000-000000000000'),
      'Note not found.',
    ],
    [
      'remove without a reason',
      (notes: Awaited<ReturnType<typeof signedInStore>>) => {
        const id = notes.notes[0]!.id
        backend.proxy.route('DELETE', `/api/notes/${id}`, () => ({ status: 500 }))
        return notes.remove(id)
      },
      'Failed to delete note.',
    ],
  ])(
    'a failed %s rejects with the text to show beside it and leaves the list',
    async (_case, write, text) => {
      const notes = await signedInStore()
      await notes.create(note)
      await expect(write(notes)).rejects.toEqual(
        expect.objectContaining({ name: 'ActionFailure', message: text }),
      )
      expect([notes.notes.length, notes.error, notes.isSaving]).toEqual([1, null, false])
    },
  )
})
