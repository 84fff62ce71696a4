import type { Component } from 'vue'

/** Records the kit's list-taking components accept. */

export interface KSelectOption {
  value: string | number
  label: string
  disabled?: boolean
}

export interface KTab {
  id: string
  label: string
  /** An icon component drawn before the label (e.g. a lucide icon). */
  icon?: Component
  count?: number
  disabled?: boolean
}

export interface KContextMenuItem {
  id: string
  label: string
  disabled?: boolean
  destructive?: boolean
  separatorBefore?: boolean
}

export interface KVerseRef {
  book: string
  chapter: number
  verse: number
}
