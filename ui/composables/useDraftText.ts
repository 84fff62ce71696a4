import { ref, watch } from 'vue'

/**
 * A field that edits a stored text without rewriting it on every keystroke: the draft is
 * committed on blur or Enter, then shows what was stored (e.g. trimmed or a default).
 */
export function useDraftText(source: () => string, commit: (text: string) => void) {
  const draft = ref(source())
  watch(source, (stored) => (draft.value = stored))

  function save(): void {
    if (draft.value !== source()) commit(draft.value)
    draft.value = source()
  }

  return { draft, save }
}
