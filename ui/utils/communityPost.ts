/** Community post records, the body sent for them, and the rules a shared deck must meet. */
import { isPlainPaint } from '@/utils/plainPaint'
import { readStoredDeck, type NotationDeck } from '@/utils/notationDeck'
import type { NotationBackground } from '@/utils/notationSlide'

export type PostKind = 'Post' | 'FavouriteVerse' | 'NotationDeck'
export type PostVisibility = 'Private' | 'Public'
export type CommunityFeed = 'everyone' | 'mine'

/** A notation deck travels inside a post as a full copy of the local record. */
export type CommunityDeck = NotationDeck

export interface CommunityPost {
  id: string
  kind: PostKind
  visibility: PostVisibility
  title: string
  body: string
  verseRef: string | null
  tags: string[]
  deck: CommunityDeck | null
  authorDisplayName: string
  createdAt: string
  isMine: boolean
}

export interface PostBody {
  kind: PostKind
  visibility: PostVisibility
  title: string
  body: string
  verseRef: string | null
  tags: string[]
  deck: CommunityDeck | null
}

/** What the composer holds; the post body is built from it. */
export interface PostDraft {
  kind: PostKind
  visibility: PostVisibility
  title: string
  body: string
  verseRef: string
  tags: string
  deck: CommunityDeck | null
}

const POST_KINDS: readonly PostKind[] = ['Post', 'FavouriteVerse', 'NotationDeck']

export const KIND_LABELS: Record<PostKind, string> = {
  Post: 'Post',
  FavouriteVerse: 'Favourite verse',
  NotationDeck: 'Notation deck',
}

// The service refuses bigger decks; checking first saves sending megabytes for nothing.
const MAX_SHARED_SLIDES = 80
const MAX_SHARED_DECK_BYTES = 2 * 1024 * 1024

export const PICTURE_BACKGROUND_MESSAGE =
  'Public notation decks cannot include image or data URL slide backgrounds yet. Choose Only me or use a preset/solid background.'
export const PAINT_BACKGROUND_MESSAGE =
  'Public notation decks can only use plain colours and gradients as slide backgrounds. Choose Only me or use a preset/solid background.'
export const TOO_MANY_SLIDES_MESSAGE = `A deck can have at most ${MAX_SHARED_SLIDES} slides.`
export const DECK_TOO_LARGE_MESSAGE =
  'The notation deck is too large to share (at most 2 MB). Remove some slides or large pictures.'

function isPictureBackground(background: NotationBackground): boolean {
  return background.type === 'image' || background.value.trim().toLowerCase().startsWith('data:')
}

/** Why this deck cannot be shared with this visibility, or null when it can. */
export function deckProblem(deck: CommunityDeck, visibility: PostVisibility): string | null {
  if (deck.slides.length > MAX_SHARED_SLIDES) return TOO_MANY_SLIDES_MESSAGE
  if (new Blob([JSON.stringify(deck)]).size > MAX_SHARED_DECK_BYTES) return DECK_TOO_LARGE_MESSAGE
  if (visibility !== 'Public') return null
  const backgrounds = deck.slides.map((slide) => slide.background)
  if (backgrounds.some(isPictureBackground)) return PICTURE_BACKGROUND_MESSAGE
  if (!backgrounds.every((background) => isPlainPaint(background.value))) {
    return PAINT_BACKGROUND_MESSAGE
  }
  return null
}

/** Each tag once, in first-seen order: a post's tags are listed keyed by their text. */
const uniqueTags = (tags: string[]): string[] => [...new Set(tags)]

function splitTags(text: string): string[] {
  return uniqueTags(
    text
      .split(',')
      .map((tag) => tag.trim())
      .filter((tag) => tag !== ''),
  )
}

/** The body sent on create and update; a deck goes as a deep copy, never the local record. */
export function buildPostBody(draft: PostDraft): PostBody {
  const isDeckPost = draft.kind === 'NotationDeck'
  return {
    kind: draft.kind,
    visibility: draft.visibility,
    title: draft.title.trim(),
    body: draft.body.trim(),
    verseRef: draft.kind === 'FavouriteVerse' ? draft.verseRef.trim() : null,
    tags: splitTags(draft.tags),
    deck:
      isDeckPost && draft.deck ? (JSON.parse(JSON.stringify(draft.deck)) as CommunityDeck) : null,
  }
}

/** True when every field the kind requires is filled; deck rules come with their own text. */
export function draftIsComplete(draft: PostDraft): boolean {
  if (draft.kind === 'NotationDeck') return draft.title.trim() !== '' && draft.deck !== null
  if (draft.body.trim() === '') return false
  return draft.kind !== 'FavouriteVerse' || draft.verseRef.trim() !== ''
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '')

function readKind(value: unknown): PostKind {
  return POST_KINDS.find((kind) => kind === value) ?? 'Post'
}

/** A post from the service, field by field; null when it has no id to act on. */
export function readPost(value: unknown): CommunityPost | null {
  if (!isRecord(value) || typeof value.id !== 'string') return null
  return {
    id: value.id,
    kind: readKind(value.kind),
    visibility: value.visibility === 'Public' ? 'Public' : 'Private',
    title: text(value.title),
    body: text(value.body),
    verseRef: typeof value.verseRef === 'string' && value.verseRef !== '' ? value.verseRef : null,
    tags: Array.isArray(value.tags)
      ? uniqueTags(value.tags.filter((tag): tag is string => typeof tag === 'string'))
      : [],
    deck: readStoredDeck(value.deck),
    authorDisplayName: text(value.authorDisplayName),
    createdAt: text(value.createdAt),
    isMine: value.isMine === true,
  }
}
