import { randomUUID } from 'node:crypto';
import type { FastifyInstance } from 'fastify';
import { z } from 'zod';
import { nowIso, type Database, type SqlValue } from '../db/database.js';
import { notFound } from '../http/errors.js';
import { idParams, parseInput, tagList } from '../http/validation.js';
import { signedInUser, type Sessions } from '../auth/sessions.js';

interface NoteRow {
  id: string;
  user_id: string;
  verse_ref: string;
  content: string;
  tags: string;
  is_shared: number;
  created_at: string;
  updated_at: string;
}

const noteChanges = {
  content: z
    .string({ required_error: 'Reflection is required.' })
    .trim()
    .min(1, 'Reflection is required.')
    .max(10000, 'A reflection can have at most 10000 characters.'),
  tags: tagList,
  isShared: z.boolean({ invalid_type_error: 'isShared must be true or false.' }).default(false),
};

const newNote = z.object({
  verseRef: z
    .string({ required_error: 'Verse reference is required.' })
    .trim()
    .regex(
      /^[1-3]?[A-Za-z]{2,4}\.\d+(\.\d+)?$/,
      'Use format BOOK.CHAPTER or BOOK.CHAPTER.VERSE (e.g. JHN.3.16).',
    ),
  ...noteChanges,
});
const noteUpdate = z.object(noteChanges);

function toNote(row: NoteRow) {
  return {
    id: row.id,
    verseRef: row.verse_ref,
    content: row.content,
    tags: JSON.parse(row.tags) as string[],
    isShared: row.is_shared === 1,
    createdAt: row.created_at,
    updatedAt: row.updated_at,
  };
}

const noteValues = (row: NoteRow): SqlValue[] => [
  row.content,
  row.tags,
  row.is_shared,
  row.updated_at,
];

export function registerNoteRoutes(app: FastifyInstance, db: Database, sessions: Sessions): void {
  const ownNote = async (params: unknown, userId: string): Promise<NoteRow> => {
    const { id } = parseInput(idParams, params);
    const row = await db.get<NoteRow>('SELECT * FROM notes WHERE id = ? AND user_id = ?', [
      id,
      userId,
    ]);
    // Someone else's note answers like a missing one: ids are not for probing.
    if (row === undefined) throw notFound('Note not found.');
    return row;
  };

  app.register((notes, _options, done) => {
    notes.addHook('preHandler', sessions.requireUser);

    notes.get('/api/notes', async (request) => {
      const rows = await db.all<NoteRow>(
        `SELECT * FROM notes WHERE user_id = ?
         ORDER BY created_at DESC, ${db.dialect.insertionOrder} DESC`,
        [signedInUser(request).id],
      );
      return rows.map(toNote);
    });

    notes.post('/api/notes', async (request, reply) => {
      const body = parseInput(newNote, request.body);
      const now = nowIso();
      const row: NoteRow = {
        id: randomUUID(),
        user_id: signedInUser(request).id,
        verse_ref: body.verseRef,
        content: body.content,
        tags: JSON.stringify(body.tags),
        is_shared: body.isShared ? 1 : 0,
        created_at: now,
        updated_at: now,
      };
      await db.run(
        `INSERT INTO notes (id, user_id, verse_ref, created_at, content, tags, is_shared, updated_at)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
        [row.id, row.user_id, row.verse_ref, row.created_at, ...noteValues(row)],
      );
      return reply.status(201).send(toNote(row));
    });

    notes.put('/api/notes/:id', async (request) => {
      const existing = await ownNote(request.params, signedInUser(request).id);
      const body = parseInput(noteUpdate, request.body);
      const row: NoteRow = {
        ...existing,
        content: body.content,
        tags: JSON.stringify(body.tags),
        is_shared: body.isShared ? 1 : 0,
        updated_at: nowIso(),
      };
      await db.run(
        'UPDATE notes SET content = ?, tags = ?, is_shared = ?, updated_at = ? WHERE id = ?',
        [...noteValues(row), row.id],
      );
      return toNote(row);
    });

    notes.delete('/api/notes/:id', async (request, reply) => {
      const note = await ownNote(request.params, signedInUser(request).id);
      await db.run('DELETE FROM notes WHERE id = ?', [note.id]);
      return reply.status(204).send();
    });

    done();
  });
}
