import type { BibleBook } from '@/services/bible.service'

export interface BookGroup {
  title: 'Old Testament' | 'New Testament'
  books: readonly BibleBook[]
}

/** Books whose long name holds the trimmed filter, by testament; empty groups are left out. */
export function filterBookGroups(books: readonly BibleBook[], filter: string): BookGroup[] {
  const wanted = filter.trim().toLowerCase()
  const matching = books.filter((book) => book.longName.toLowerCase().includes(wanted))
  const groups: BookGroup[] = [
    { title: 'Old Testament', books: matching.filter((book) => book.testament === 'OT') },
    { title: 'New Testament', books: matching.filter((book) => book.testament === 'NT') },
  ]
  return groups.filter((group) => group.books.length > 0)
}
