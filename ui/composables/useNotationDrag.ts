import { onBeforeUnmount, ref, type Ref } from 'vue'
import { useNotationsStore } from '@/stores/notations.store'
import type { NotationElement } from '@/utils/notationSlide'
import { dragPosition, passedThreshold, type Box, type SnapGuides } from '@/utils/notationSnap'

interface DragState {
  slideId: string
  elementId: string
  pointerId: number
  startX: number
  startY: number
  start: Box
  others: Box[]
  stage: DOMRect
  target: Element
  moved: boolean
  latest: PointerEvent | null
  frame: number | null
}

const NO_GUIDES: SnapGuides = { vertical: [], horizontal: [] }

/**
 * Dragging blocks on the stage: the pointer is captured on press, followed on the whole
 * window (one update per animation frame), and the deck is saved once when the drag ends.
 * Alt, or the snapping switch, turns snapping off (window managers often take Alt-drag).
 */
export function useNotationDrag(stage: Ref<HTMLElement | null>, snapping: Ref<boolean>) {
  const notations = useNotationsStore()
  const guides = ref<SnapGuides>(NO_GUIDES)
  let drag: DragState | null = null

  function apply(state: DragState, event: PointerEvent): void {
    const dx = event.clientX - state.startX
    const dy = event.clientY - state.startY
    if (!state.moved && !passedThreshold(dx, dy)) return
    state.moved = true
    const offset = { dx: (dx / state.stage.width) * 100, dy: (dy / state.stage.height) * 100 }
    const result = dragPosition(state.start, offset, state.others, snapping.value && !event.altKey)
    guides.value = result.guides
    notations.updateElement(
      state.slideId,
      state.elementId,
      { x: result.x, y: result.y },
      { persist: false },
    )
  }

  function onMove(event: PointerEvent): void {
    const state = drag
    if (!state || event.pointerId !== state.pointerId) return
    state.latest = event
    state.frame ??= requestAnimationFrame(() => {
      state.frame = null
      if (drag === state && state.latest) apply(state, state.latest)
    })
  }

  function onEnd(event?: Event): void {
    const state = drag
    if (!state) return
    if (event instanceof PointerEvent && event.pointerId !== state.pointerId) return
    drag = null
    if (state.frame !== null) cancelAnimationFrame(state.frame)
    // The last position counts even when its frame had not come yet.
    if (state.latest && event instanceof PointerEvent && event.type === 'pointerup') {
      apply(state, state.latest)
    }
    stopWatching(state)
    if (state.target.hasPointerCapture?.(state.pointerId)) {
      state.target.releasePointerCapture(state.pointerId)
    }
    if (state.moved) notations.persistCurrentDeck()
    guides.value = NO_GUIDES
  }

  function startWatching(state: DragState): void {
    window.addEventListener('pointermove', onMove)
    window.addEventListener('pointerup', onEnd)
    window.addEventListener('pointercancel', onEnd)
    document.addEventListener('pointerup', onEnd)
    document.addEventListener('pointercancel', onEnd)
    window.addEventListener('blur', onEnd)
    state.target.addEventListener('lostpointercapture', onEnd)
  }

  function stopWatching(state: DragState): void {
    window.removeEventListener('pointermove', onMove)
    window.removeEventListener('pointerup', onEnd)
    window.removeEventListener('pointercancel', onEnd)
    document.removeEventListener('pointerup', onEnd)
    document.removeEventListener('pointercancel', onEnd)
    window.removeEventListener('blur', onEnd)
    state.target.removeEventListener('lostpointercapture', onEnd)
  }

  /** Starts a drag of `element` on the current slide; false when the stage is not laid out. */
  function begin(event: PointerEvent, element: NotationElement): boolean {
    const slide = notations.currentSlide
    const rectangle = stage.value?.getBoundingClientRect()
    if (!slide || !rectangle || rectangle.width === 0 || rectangle.height === 0) return false
    onEnd()
    const target = event.currentTarget instanceof Element ? event.currentTarget : stage.value!
    target.setPointerCapture?.(event.pointerId)
    drag = {
      slideId: slide.verseRef,
      elementId: element.id,
      pointerId: event.pointerId,
      startX: event.clientX,
      startY: event.clientY,
      start: { x: element.x, y: element.y, width: element.width, height: element.height },
      others: slide.elements.filter((item) => item.id !== element.id),
      stage: rectangle,
      target,
      moved: false,
      latest: null,
      frame: null,
    }
    startWatching(drag)
    return true
  }

  onBeforeUnmount(() => onEnd())

  return { guides, begin, end: onEnd }
}
