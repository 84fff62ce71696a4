import type { LocationQuery, RouteLocationRaw } from 'vue-router'
import { catalogBook } from '@/services/bibleCatalog'

/** A chapter the Bible reader opens, and the plan to go back to. */
export interface PlanPassage {
  book: string
  chapter: number
  planId: string | null
}

/** The Bible reader at a plan day's passage ("JHN.3.1" opens John 3), remembering the plan. */
export function passageRoute(verseRef: string, planId: string): RouteLocationRaw | null {
  const [book = '', chapter = '1'] = verseRef.split('.')
  if (!catalogBook(book)) return null
  return { name: 'bible', query: { book, chapter, plan: planId } }
}

const single = (value: LocationQuery[string] | undefined) =>
  (Array.isArray(value) ? value[0] : value) ?? null

/** The passage a plan link asked for; null when the query names no known book and chapter. */
export function passageFromQuery(query: LocationQuery): PlanPassage | null {
  const book = single(query.book)
  const chapter = Number(single(query.chapter))
  const known = book ? catalogBook(book) : undefined
  if (!known || !Number.isInteger(chapter) || chapter < 1 || chapter > known.chapters) return null
  return { book: known.shortName, chapter, planId: single(query.plan) }
}
