import { describe, expect, it } from 'vitest'
import {
  buildPostBody,
  DECK_TOO_LARGE_MESSAGE,
  deckProblem,
  draftIsComplete,
  PAINT_BACKGROUND_MESSAGE,
  PICTURE_BACKGROUND_MESSAGE,
  readPost,
  TOO_MANY_SLIDES_MESSAGE,
  type CommunityDeck,
  type PostDraft,
  type PostVisibility,
} from '@/utils/communityPost'
import type { NotationBackground, NotationSlide } from '@/utils/notationSlide'

const slide = (background: Partial<NotationBackground> = {}, text = 'Grace'): NotationSlide => ({
  source: 'notation',
  verseRef: 'notation-1',
  title: 'Slide 1',
  text,
  background: { type: 'solid', value: '#020617', textTone: 'light', ...background },
  elements: [],
})

const deck = (slides: NotationSlide[]): CommunityDeck => ({
  id: 'deck-1',
  title: 'Sunday',
  slides,
  createdAt: '2026-12-01T09:00:00.000Z',
  updatedAt: '2026-12-01T09:00:00.000Z',
})

const draft = (changes: Partial<PostDraft>): PostDraft => ({
  kind: 'Post',
  visibility: 'Private',
  title: '',
  body: '',
  verseRef: '',
  tags: '',
  deck: null,
  ...changes,
})

describe('which decks may be shared', () => {
  it.each<[string, CommunityDeck, PostVisibility, string | null]>([
    [
      'a painted public deck',
      deck([
        slide(),
        slide({
          type: 'gradient',
          value: 'linear-gradient(135deg, #111827 0%, rgba(20, 184, 166, 0.5) 100%)',
        }),
      ]),
      'Public',
      null,
    ],
    [
      'a public deck with a DATA: value in capitals',
      deck([slide({ value: 'DATA:image/png;base64,AA' })]),
      'Public',
      PICTURE_BACKGROUND_MESSAGE,
    ],
    [
      'the same deck for Only me',
      deck([slide({ value: 'DATA:image/png;base64,AA' })]),
      'Private',
      null,
    ],
    [
      'a public image background',
      deck([slide({ type: 'image', value: 'x.png' })]),
      'Public',
      PICTURE_BACKGROUND_MESSAGE,
    ],
    [
      'a public solid url()',
      deck([slide({ value: 'url(https://tracker.example/p.png)' })]),
      'Public',
      PAINT_BACKGROUND_MESSAGE,
    ],
    [
      'a public gradient with URL()',
      deck([slide({ type: 'gradient', value: 'linear-gradient(#000, #fff), URL(a.png)' })]),
      'Public',
      PAINT_BACKGROUND_MESSAGE,
    ],
    ['a url() for Only me', deck([slide({ value: 'url(a.png)' })]), 'Private', null],
    [
      '81 slides',
      deck(Array.from({ length: 81 }, () => slide())),
      'Private',
      TOO_MANY_SLIDES_MESSAGE,
    ],
    ['80 slides', deck(Array.from({ length: 80 }, () => slide())), 'Public', null],
    [
      'a deck over 2 MB',
      deck([slide({}, 'x'.repeat(2 * 1024 * 1024))]),
      'Private',
      DECK_TOO_LARGE_MESSAGE,
    ],
  ])('%s', (_label, shared, visibility, problem) => {
    expect(deckProblem(shared, visibility)).toBe(problem)
  })
})

describe('the post body', () => {
  it('keeps a title typed before switching to a favourite verse, and sends the verse trimmed', () => {
    const body = buildPostBody(
      draft({
        kind: 'FavouriteVerse',
        title: ' Anchor ',
        body: ' Loved ',
        verseRef: ' John 3:16 ',
        tags: ' faith, ,hope ',
      }),
    )
    expect(body).toEqual({
      kind: 'FavouriteVerse',
      visibility: 'Private',
      title: 'Anchor',
      body: 'Loved',
      verseRef: 'John 3:16',
      tags: ['faith', 'hope'],
      deck: null,
    })
  })

  it('sends a deep copy of the deck for a deck post only', () => {
    const local = deck([slide()])
    const body = buildPostBody(
      draft({ kind: 'NotationDeck', title: 'Sunday', deck: local, verseRef: 'x' }),
    )
    expect(body.deck).toEqual(local)
    expect(body.deck).not.toBe(local)
    expect(body.deck?.slides[0]).not.toBe(local.slides[0])
    expect(body.verseRef).toBeNull()
    expect(buildPostBody(draft({ body: 'x', deck: local })).deck).toBeNull()
  })

  it.each<[string, Partial<PostDraft>, boolean]>([
    ['a post with a body', { body: 'x' }, true],
    ['a post with a blank body', { body: '  ' }, false],
    ['a verse without reference', { kind: 'FavouriteVerse', body: 'x' }, false],
    ['a verse with reference', { kind: 'FavouriteVerse', body: 'x', verseRef: 'Ps 23' }, true],
    ['a deck post without deck', { kind: 'NotationDeck', title: 'Sunday' }, false],
    [
      'a deck post without title',
      { kind: 'NotationDeck', title: ' ', deck: deck([slide()]) },
      false,
    ],
    [
      'a deck post with title and deck',
      { kind: 'NotationDeck', title: 'Sunday', deck: deck([slide()]) },
      true,
    ],
  ])('%s can be saved: %s', (_label, changes, complete) => {
    expect(draftIsComplete(draft(changes))).toBe(complete)
  })
})

describe('tags of a post', () => {
  it.each<[string, string[]]>([
    ['sermon, prayer, sermon', ['sermon', 'prayer']],
    [' hope ,hope,, hope', ['hope']],
    ['faith, Faith', ['faith', 'Faith']],
  ])('typed as %j are sent once each', (typed, sent) => {
    expect(buildPostBody(draft({ body: 'x', tags: typed })).tags).toEqual(sent)
  })

  it.each<[unknown[], string[]]>([
    [
      ['sermon', 'prayer', 'sermon'],
      ['sermon', 'prayer'],
    ],
    [['hope', 3, 'hope', null], ['hope']],
  ])('read as %j are listed once each', (stored, listed) => {
    expect(readPost({ id: 'p1', tags: stored })?.tags).toEqual(listed)
  })
})

describe('reading a post from the service', () => {
  it('shows an unknown kind as a post and drops what is not text', () => {
    expect(
      readPost({
        id: 'p1',
        kind: 'Poll',
        visibility: 'Team',
        tags: ['a', 3],
        verseRef: '',
        deck: { slides: [null, {}] },
        isMine: 'yes',
      }),
    ).toMatchObject({
      kind: 'Post',
      visibility: 'Private',
      tags: ['a'],
      verseRef: null,
      isMine: false,
      title: '',
      authorDisplayName: '',
    })
    expect(readPost({ id: 'p1', deck: { slides: [null, {}] } })?.deck?.slides).toHaveLength(1)
    expect(readPost({ kind: 'Post' })).toBeNull()
  })
})
