import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { getActivePinia } from 'pinia'
import { blankRouterAt } from '../support/blankScreen'
import { useStoresAgainstService } from '../../support/storesAgainstService'

// The Notations screen's verse-notes panel against the real account service: a failed note
// action is told beside the action and leaves the list; a failed load offers to try again.

const backend = useStoresAgainstService('verse-notes-panel')

let wrapper: VueWrapper | null = null
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
})

const NOTES = ['Loved the world', 'Born again']
// A failure the service gives no reason for, so the panel's own wording is what shows.
const NO_REASON = {}

/** The notes of a fresh account, shown in the Notations screen's verse-notes tab. */
async function notesPanel() {
  const notes = await backend.signedInStore(async () =>
    (await import('@/stores/notes.store')).useNotesStore(),
  )
  for (const content of NOTES) {
    await notes.create({ verseRef: 'JHN.3.16', content, tags: [], isShared: false })
  }
  const router = await blankRouterAt('/notes', { notes: '/notes', community: '/community' })
  const { default: NotesView } = await import('@/views/NotesView.vue')
  wrapper = mount(NotesView, {
    global: { plugins: [getActivePinia()!, router] },
    attachTo: document.body,
  })
  await flushPromises()
  const tab = wrapper.findAll('[role="tab"]').find((item) => item.text() === 'Verse notes')!
  await tab.trigger('click')
  await vi.waitFor(() => expect(notes.isLoading).toBe(false))
  await flushPromises()
  const { useKToast } = await import('@/composables/useKToast')
  return { screen: wrapper, notes, toasts: useKToast().toasts }
}

const panel = (screen: VueWrapper) => screen.get('section[aria-label="Verse notes"]')
const shownNotes = (screen: VueWrapper) =>
  panel(screen)
    .findAll('.note-card__content')
    .map((item) => item.text())

describe('the verse-notes panel', () => {
  it('keeps the list after a failed delete and tells of it beside the action', async () => {
    const { screen, notes, toasts } = await notesPanel()
    expect(shownNotes(screen)).toEqual([...NOTES].reverse())
    const doomed = notes.notes[0]!
    backend.refuseOnce('DELETE', `/api/notes/${doomed.id}`, NO_REASON)

    await panel(screen).get('button[aria-label="Delete note"]').trigger('click')
    const confirm = document.body.querySelectorAll<HTMLButtonElement>('button')
    ;[...confirm].find((button) => button.textContent?.trim() === 'Delete')!.click()
    await vi.waitFor(() => expect(toasts.value).toHaveLength(1))

    expect(toasts.value.map(({ type, title, description }) => [type, title, description])).toEqual([
      ['error', 'Could not delete note', 'Failed to delete note.'],
    ])
    expect(panel(screen).find('[role="alert"]').exists()).toBe(false)
    expect(shownNotes(screen)).toEqual([...NOTES].reverse())
  })

  it('shows a failed load in place of the list, and Try again loads it', async () => {
    const { screen, notes } = await notesPanel()
    backend.refuseOnce('GET', '/api/notes', NO_REASON)
    await notes.fetchMyNotes(true)
    await flushPromises()
    const failure = panel(screen).get('[role="alert"]')
    expect(failure.text()).toContain('Failed to load notes.')
    expect(shownNotes(screen)).toEqual([])

    await failure.get('button').trigger('click')
    await vi.waitFor(() => expect(shownNotes(screen)).toEqual([...NOTES].reverse()))
    expect(panel(screen).find('[role="alert"]').exists()).toBe(false)
  })

  it('adds a note to the current slide and goes back to the editor', async () => {
    const { screen } = await notesPanel()
    const { useNotationsStore } = await import('@/stores/notations.store')
    const slideTexts = () => useNotationsStore().currentSlide!.elements.map((item) => item.text)
    const before = slideTexts()

    await panel(screen).get('button[aria-label="Add note to slide"]').trigger('click')
    await flushPromises()

    expect(slideTexts()).toEqual([...before, `JHN.3.16\n${NOTES[1]}`])
    expect(screen.find('section[aria-label="Verse notes"]').exists()).toBe(false)
    const selected = screen.get('[role="tab"][aria-selected="true"]')
    expect(selected.text()).toBe('Editor')
  })
})
