import { defineComponent } from 'vue'

/** A route's screen for tests that only follow navigation: it renders nothing. */
export const Blank = defineComponent(() => () => null)
