import { computed, ref } from 'vue'
import { readStorageJson } from '@/storage'
import { readDeck, type CommunityDeck } from '@/utils/communityPost'

// The notation editor keeps its decks on this device under this key; sharing only reads them.
const NOTATION_DECKS_KEY = 'kovalin:notations:v1'

function readLocalDecks(): CommunityDeck[] {
  const stored = readStorageJson<unknown>(NOTATION_DECKS_KEY, [])
  if (!Array.isArray(stored)) return []
  return stored.map(readDeck).filter((deck) => deck !== null && deck.id !== '') as CommunityDeck[]
}

/** The user's local decks, read when the screen opens; the first one counts as current. */
export function useShareableDecks() {
  const decks = ref<CommunityDeck[]>(readLocalDecks())
  const currentDeckId = computed(() => decks.value[0]?.id ?? null)
  return { decks, currentDeckId }
}
