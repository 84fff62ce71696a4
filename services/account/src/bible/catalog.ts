import { bookRecords } from './books.generated.js';

/** One book as the shared data file describes it. */
export interface BookRecord {
  code: string;
  name: string;
  chapters: number;
  testament: 'OT' | 'NT';
}

/** A catalogue book with the slug the passage API names it by ("1+samuel"). */
export interface Book extends BookRecord {
  slug: string;
}

/** The 66 books in canonical order. */
export const bookCatalog: readonly Book[] = bookRecords.map((record) => ({
  ...record,
  slug: record.name.toLowerCase().replaceAll(' ', '+'),
}));

const bySlug = new Map(bookCatalog.map((book) => [book.slug, book]));
const byCode = new Map(bookCatalog.map((book) => [book.code, book]));

export const bookForSlug = (slug: string): Book | undefined => bySlug.get(slug.toLowerCase());
export const bookForCode = (code: string): Book | undefined => byCode.get(code.toUpperCase());
