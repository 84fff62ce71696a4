import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { defineComponent, h } from 'vue'
import { flushPromises, mount } from '@vue/test-utils'
import { loadBibleService } from '../bible/support/loadBible'
import { startPassageServer, type PassageServer } from '../bible/support/passageServer'

// The verse form against a real passage server on loopback, whose answers the test holds.

let server: PassageServer

beforeEach(async () => {
  localStorage.clear()
  server = await startPassageServer()
})

afterEach(async () => {
  await server.close()
})

/** Holds every answer for a passage until the test releases it. */
function holdAnswers() {
  const releases = new Map<string, () => void>()
  server.answerWith(({ passage }) => {
    const hold = new Promise<void>((resolve) => releases.set(passage, resolve))
    const verse = Number(passage.split(':')[1])
    return {
      hold,
      status: 200,
      verses: [{ book_name: 'John', chapter: 3, verse, text: `John 3:${verse} text` }],
    }
  })
  return (passage: string) => releases.get(passage)?.()
}

async function mountForm() {
  await loadBibleService(server.baseUrl)
  const { createPinia, setActivePinia } = await import('pinia')
  const pinia = createPinia()
  setActivePinia(pinia)
  const [{ useVerseInsert }, { useNotationsStore }] = await Promise.all([
    import('@/composables/useVerseInsert'),
    import('@/stores/notations.store'),
  ])
  let form!: ReturnType<typeof useVerseInsert>
  const Host = defineComponent({
    setup() {
      form = useVerseInsert(() => undefined)
      return () => h('div')
    },
  })
  const wrapper = mount(Host, { global: { plugins: [pinia] } })
  return { form, notations: useNotationsStore(), wrapper }
}

const verseTexts = (elements: { kind: string; text: string }[]) =>
  elements.filter((element) => element.kind === 'verse').map((element) => element.text)

describe('inserting a verse', () => {
  it('keeps only the latest request: the first answer, arriving last, adds nothing', async () => {
    const release = holdAnswers()
    const { form, notations } = await mountForm()
    form.text.value = 'John 3:16'
    const first = form.insert()
    await expect.poll(() => server.requests.length).toBe(1)
    form.text.value = 'jhn.3.17'
    const second = form.insert()
    await expect.poll(() => server.requests.length).toBe(2)
    release('john+3:17')
    await second
    release('john+3:16')
    await first
    await flushPromises()
    expect(verseTexts(notations.currentSlide!.elements)).toEqual(['John 3:17 text'])
    expect(form.busy.value).toBe(false)
    expect(form.error.value).toBe('')
  })

  it('puts the answer into the slide that asked, though another slide is current by then', async () => {
    const release = holdAnswers()
    const { form, notations } = await mountForm()
    const asking = notations.currentSlide!.verseRef
    form.text.value = 'John 3:16'
    const pending = form.insert()
    await expect.poll(() => server.requests.length).toBe(1)
    notations.addSlide()
    release('john+3:16')
    await pending
    const slides = notations.currentDeck!.slides
    expect(verseTexts(slides.find((slide) => slide.verseRef === asking)!.elements)).toEqual([
      'John 3:16 text',
    ])
    expect(verseTexts(notations.currentSlide!.elements)).toEqual([])
  })
})
