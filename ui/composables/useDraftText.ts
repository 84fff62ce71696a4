import { ref, watch } from 'vue'

/**
 * A field that edits a stored text without rewriting it on every keystroke: the draft is
 * committed on blur or Enter, then shows what was stored (e.g. trimmed or a default).
 * A commit that answers false refused the text: the draft stays so it can be corrected.
 */
export function useDraftText(source: () => string, commit: (text: string) => boolean | void) {
  const draft = ref(source())
  watch(source, (stored) => (draft.value = stored))

  function save(): void {
    if (draft.value !== source() && commit(draft.value) === false) return
    draft.value = source()
  }

  return { draft, save }
}
