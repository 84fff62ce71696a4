import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it } from 'vitest'
import { usePresenterSongs } from '@/composables/usePresenterSongs'
import { usePresenterStore } from '@/stores/presenter.store'
import { useSongsStore } from '@/stores/songs.store'
import { songFormOf } from '@/utils/songEditor'

const sections = (count: number, version: string) =>
  Array.from({ length: count }, (_, i) => ({
    type: 'verse' as const,
    label: `Verse ${i + 1}`,
    text: `${version} ${i + 1}`,
  }))

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
})

async function liveSongOnSixthSlide(blanked: boolean) {
  const songs = useSongsStore()
  await songs.ready
  const presenter = usePresenterStore()
  const actions = usePresenterSongs()
  const { song } = await songs.addSong({ title: 'Morning Hymn', sections: sections(6, 'old') })
  await actions.presentSong(song!)
  presenter.goTo(5)
  if (blanked) presenter.toggleBlank()
  return { presenter, actions, song: song! }
}

describe('saving the song that is live', () => {
  it.each([true, false])(
    'shortened to 4 sections, it shows its new 4th slide; blanked %j stays so',
    async (blanked) => {
      const { presenter, actions, song } = await liveSongOnSixthSlide(blanked)
      const closes = await actions.saveSong(song.id, {
        ...songFormOf(song),
        sections: sections(4, 'new'),
      })
      expect(closes).toBe(true)
      expect(presenter.session.slides.map((slide) => slide.text)).toEqual([
        'new 1',
        'new 2',
        'new 3',
        'new 4',
      ])
      expect(presenter.session.currentIndex).toBe(3)
      expect(presenter.isBlanked).toBe(blanked)
    },
  )

  it('a refused form keeps the editor open and the presentation as it was', async () => {
    const { presenter, actions, song } = await liveSongOnSixthSlide(false)
    expect(await actions.saveSong(song.id, { ...songFormOf(song), year: 'abc' })).toBe(false)
    expect(presenter.session.currentIndex).toBe(5)
    expect(presenter.currentSlide?.text).toBe('old 6')
  })

  it('saving another song leaves the live one alone', async () => {
    const { presenter, actions } = await liveSongOnSixthSlide(true)
    const other = (await useSongsStore().addSong({ title: 'Other', sections: sections(2, 'o') }))
      .song!
    await actions.saveSong(other.id, { ...songFormOf(other), sections: sections(1, 'o') })
    expect(presenter.currentSlide?.text).toBe('old 6')
    expect(presenter.isBlanked).toBe(true)
  })
})
