import { mkdtemp, rm } from 'node:fs/promises'
import { createRequire } from 'node:module'
import os from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..')
// The account service's own SQLite driver writes the file the service then reads.
const requireFromService = createRequire(path.join(repoRoot, 'services/account/package.json'))

interface SqliteDatabase {
  exec(sql: string): void
  prepare(sql: string): { run(...values: unknown[]): void }
  transaction(run: () => void): () => void
  close(): void
}
type SqliteConstructor = new (file: string) => SqliteDatabase

export interface ChapterRows {
  book: string
  bookShort: string
  chapter: number
  verses: readonly string[]
}

export interface BibleDatabase {
  file: string
  remove(): Promise<void>
}

/** A KJV offline Bible database holding only the given chapters, shaped as the host's own. */
export async function writeBibleDatabase(chapters: readonly ChapterRows[]): Promise<BibleDatabase> {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'kovalin-bible-e2e-'))
  const file = path.join(dir, 'bible.db')
  const Database = requireFromService('better-sqlite3') as SqliteConstructor
  const db = new Database(file)
  db.exec(`CREATE TABLE verses (book TEXT, book_short TEXT, chapter INTEGER, verse INTEGER,
    text TEXT, translation TEXT)`)
  const insert = db.prepare('INSERT INTO verses VALUES (?, ?, ?, ?, ?, ?)')
  db.transaction(() => {
    for (const { book, bookShort, chapter, verses } of chapters) {
      verses.forEach((text, index) => insert.run(book, bookShort, chapter, index + 1, text, 'KJV'))
    }
  })()
  db.close()
  return { file, remove: () => rm(dir, { recursive: true, force: true }) }
}
