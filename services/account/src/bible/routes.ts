import type { FastifyInstance } from 'fastify';
import { z } from 'zod';
import { notFound } from '../http/errors.js';
import { parseInput } from '../http/validation.js';
import { parsePassage, type VerseSource } from './passages.js';

const passageQuery = z.object({
  translation: z
    .string()
    .trim()
    .regex(/^[a-z0-9-]{1,20}$/i, 'translation must be a translation code such as kjv.')
    .default('kjv'),
});
const passageParams = z.object({ passage: z.string().max(100) });

/** The public Bible text service's passage API: GET /bible/{passage}?translation={code}. */
export function registerBibleRoutes(app: FastifyInstance, verses: VerseSource): void {
  app.get('/bible/:passage', (request) => {
    const { passage } = parseInput(passageParams, request.params);
    const { translation } = parseInput(passageQuery, request.query);
    const parsed = parsePassage(passage);
    if (parsed === null) throw notFound(`Passage not found: ${passage}`);
    const code = translation.toUpperCase();
    const rows = verses.read(parsed, code);
    if (rows.length === 0) throw notFound(`Passage not found in ${code}: ${passage}`);
    const reference = `${parsed.book.name} ${parsed.chapter}${parsed.verse === null ? '' : `:${parsed.verse}`}`;
    return {
      reference,
      verses: rows.map((row) => ({
        book_id: parsed.book.code,
        book_name: row.book,
        chapter: row.chapter,
        verse: row.verse,
        text: row.text,
      })),
      text: rows.map((row) => row.text).join(' '),
      translation_id: translation.toLowerCase(),
    };
  });
}
