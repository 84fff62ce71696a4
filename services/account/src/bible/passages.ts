import Database from 'better-sqlite3';
import { bookForCode, bookForSlug, type Book } from './catalog.js';
import { fixtureVerses } from './fixture.js';

export interface PassageRequest {
  book: Book;
  chapter: number;
  verse: number | null;
}

export interface VerseRow {
  book: string;
  chapter: number;
  verse: number;
  text: string;
}

const passagePattern = /^((?:[1-3]\+)?[a-z]+(?:\+[a-z]+)*)(?:\+(\d{1,3})(?::(\d{1,3}))?)?$/i;

/** "john+3:16", "john+3" or a bare slug (chapter 1, as for one-chapter books); null when unknown. */
export function parsePassage(passage: string): PassageRequest | null {
  const match = passagePattern.exec(passage.trim().replaceAll(' ', '+'));
  const book = match?.[1] === undefined ? undefined : bookForSlug(match[1]);
  if (match === null || book === undefined) return null;
  const chapter = match[2] === undefined ? 1 : Number(match[2]);
  if (chapter < 1 || chapter > book.chapters) return null;
  return { book, chapter, verse: match[3] === undefined ? null : Number(match[3]) };
}

/** Reads verses from a table shaped like the offline Bible database's `verses` table. */
export class VerseSource {
  private readonly chapterQuery;
  private readonly verseQuery;

  constructor(readonly db: Database.Database) {
    const columns = 'SELECT book, chapter, verse, text FROM verses';
    this.chapterQuery = db.prepare<[string, number, string], VerseRow>(
      `${columns} WHERE book_short = ? AND chapter = ? AND translation = ? ORDER BY verse`,
    );
    this.verseQuery = db.prepare<[string, number, number, string], VerseRow>(
      `${columns} WHERE book_short = ? AND chapter = ? AND verse = ? AND translation = ?`,
    );
  }

  read(request: PassageRequest, translationCode: string): VerseRow[] {
    return request.verse === null
      ? this.chapterQuery.all(request.book.code, request.chapter, translationCode)
      : this.verseQuery.all(request.book.code, request.chapter, request.verse, translationCode);
  }

  close(): void {
    this.db.close();
  }
}

export function openBibleDatabase(file: string): VerseSource {
  return new VerseSource(new Database(file, { readonly: true, fileMustExist: true }));
}

export function openFixtureBible(): VerseSource {
  const db = new Database(':memory:');
  db.exec(`CREATE TABLE verses (book TEXT, book_short TEXT, chapter INTEGER, verse INTEGER,
                                text TEXT, translation TEXT)`);
  const insert = db.prepare('INSERT INTO verses VALUES (?, ?, ?, ?, ?, ?)');
  for (const [translation, code, chapter, verse, text] of fixtureVerses) {
    insert.run(bookForCode(code)?.name ?? code, code, chapter, verse, text, translation);
  }
  return new VerseSource(db);
}
