import { computed, ref, type Ref } from 'vue'
import { withStoredPicturesInline } from '@/services/media.service'
import {
  buildPostBody,
  deckProblem,
  draftIsComplete,
  type CommunityDeck,
  type CommunityPost,
  type PostBody,
  type PostDraft,
  type PostKind,
} from '@/utils/communityPost'

const emptyDraft = (kind: PostKind): PostDraft => ({
  kind,
  visibility: 'Private',
  title: '',
  body: '',
  verseRef: '',
  tags: '',
  deck: null,
})

/**
 * The composer's form, scoped to the screen that shows it. `decks` are the user's local
 * decks; `currentDeckId` the one open in the notation editor.
 */
export function useCommunityComposer(
  decks: Readonly<Ref<readonly CommunityDeck[]>>,
  currentDeckId: Readonly<Ref<string | null>>,
) {
  const isOpen = ref(false)
  const editing = ref<CommunityPost | null>(null)
  const draft = ref<PostDraft>(emptyDraft('Post'))
  const chosenDeckId = ref<string | null>(null)

  const localDeck = (id: string | null) => decks.value.find((deck) => deck.id === id) ?? null

  /** The local deck chosen, else the edited post's own deck. */
  const deckUsed = computed<CommunityDeck | null>(
    () => localDeck(chosenDeckId.value) ?? editing.value?.deck ?? null,
  )
  const deckRuleText = computed(() => {
    if (draft.value.kind !== 'NotationDeck' || !deckUsed.value) return null
    return deckProblem(deckUsed.value, draft.value.visibility)
  })
  const canSave = computed(
    () => draftIsComplete({ ...draft.value, deck: deckUsed.value }) && deckRuleText.value === null,
  )
  const deckChooserDisabled = computed(
    () => decks.value.length === 0 || Boolean(editing.value?.deck),
  )

  function chooseDeck(id: string | null): void {
    chosenDeckId.value = id
    const deck = localDeck(id)
    if (deck) draft.value.title = deck.title
  }

  function openNew(kind: PostKind): void {
    editing.value = null
    draft.value = emptyDraft(kind)
    chosenDeckId.value = null
    if (kind === 'NotationDeck') {
      chooseDeck((localDeck(currentDeckId.value) ?? decks.value[0] ?? null)?.id ?? null)
    }
    isOpen.value = true
  }

  /** The notation editor's hand-over: the deck with that id is chosen even if unknown here. */
  function openForDeck(deckId: string | null): void {
    openNew('NotationDeck')
    if (deckId !== null) chooseDeck(deckId)
  }

  function openEdit(post: CommunityPost): void {
    editing.value = post
    draft.value = {
      kind: post.kind,
      visibility: post.visibility,
      title: post.title,
      body: post.body,
      verseRef: post.verseRef ?? '',
      tags: post.tags.join(', '),
      deck: null,
    }
    chosenDeckId.value = localDeck(post.deck?.id ?? null)?.id ?? null
    isOpen.value = true
  }

  function close(): void {
    isOpen.value = false
  }

  /** Stored pictures of a deck go inline: the post is read on other devices too. */
  async function postBody(): Promise<PostBody> {
    const body = buildPostBody({ ...draft.value, deck: deckUsed.value })
    return body.deck ? { ...body, deck: await withStoredPicturesInline(body.deck) } : body
  }

  return {
    isOpen,
    editing,
    draft,
    chosenDeckId,
    deckUsed,
    deckRuleText,
    canSave,
    deckChooserDisabled,
    chooseDeck,
    openNew,
    openForDeck,
    openEdit,
    close,
    postBody,
  }
}

export type CommunityComposer = ReturnType<typeof useCommunityComposer>
