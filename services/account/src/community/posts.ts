import { randomUUID } from 'node:crypto';
import { z } from 'zod';
import { nowIso, type Queryable, type SqlValue } from '../db/database.js';
import { payloadTooLarge } from '../http/errors.js';
import { tagList } from '../http/validation.js';
import { isPlainPaint } from './plainPaint.generated.js';

const maxDeckBytes = 2 * 1024 * 1024;
const maxSlides = 80;

export interface PostRow {
  id: string;
  author_id: string;
  author_display_name: string | null;
  kind: string;
  visibility: string;
  title: string;
  body: string;
  verse_ref: string | null;
  tags: string;
  deck: string | null;
  created_at: string;
  updated_at: string;
}

const deck = z
  .object({
    id: z.string().max(200).optional(),
    title: z.string().max(200, 'Deck title must be at most 200 characters.').optional(),
    slides: z
      .array(z.record(z.unknown()), { invalid_type_error: 'The deck must have a list of slides.' })
      .min(1, 'The deck must have at least one slide.')
      .max(maxSlides, `A deck can have at most ${maxSlides} slides.`),
  })
  .passthrough();

export const postBody = z
  .object({
    kind: z.enum(['Post', 'FavouriteVerse', 'NotationDeck'], {
      message: 'kind must be Post, FavouriteVerse or NotationDeck.',
    }),
    visibility: z.enum(['Private', 'Public'], { message: 'visibility must be Private or Public.' }),
    title: z.string().trim().max(200, 'Title must be at most 200 characters.').default(''),
    body: z.string().trim().max(10000, 'Body must be at most 10000 characters.').default(''),
    verseRef: z
      .string()
      .trim()
      .max(100, 'Verse reference must be at most 100 characters.')
      .nullish(),
    // A post lists each tag once: the list keys its tags by their text.
    tags: tagList.transform((tags) => [...new Set(tags)]),
    deck: deck.nullish(),
  })
  .superRefine((post, context) => {
    const problem = postProblem(post);
    if (problem !== null) context.addIssue({ code: z.ZodIssueCode.custom, message: problem });
  });

export type PostBody = z.infer<typeof postBody>;
type DeckBody = z.infer<typeof deck>;

function postProblem(post: Omit<PostBody, 'deck'> & { deck?: DeckBody | null }): string | null {
  if (post.kind === 'NotationDeck') {
    if (post.deck == null) return 'A notation deck post needs a deck.';
    if (post.title === '') return 'A notation deck post needs a title.';
    if (post.visibility === 'Public' && hasPictureBackground(post.deck)) {
      return 'Public notation decks cannot include image or data URL slide backgrounds yet. Choose Only me or use a preset/solid background.';
    }
    if (post.visibility === 'Public' && !hasOnlyPaintedBackgrounds(post.deck)) {
      return 'Public notation decks can only use plain colours and gradients as slide backgrounds. Choose Only me or use a preset/solid background.';
    }
    return null;
  }
  if (post.body === '') return 'Write something in the body.';
  if (post.kind === 'FavouriteVerse' && (post.verseRef ?? '') === '') {
    return 'A favourite verse post needs a verse reference.';
  }
  return null;
}

interface StoredBackground {
  type?: unknown;
  value?: unknown;
}

const slideBackgrounds = (deckBody: DeckBody): (StoredBackground | undefined)[] =>
  deckBody.slides.map((slide) => slide.background as StoredBackground | undefined);

function hasPictureBackground(deckBody: DeckBody): boolean {
  return slideBackgrounds(deckBody).some(
    (background) =>
      background?.type === 'image' ||
      (typeof background?.value === 'string' && background.value.toLowerCase().startsWith('data:')),
  );
}

// Every reader's app draws a public deck, so its backgrounds may not fetch anything.
function hasOnlyPaintedBackgrounds(deckBody: DeckBody): boolean {
  return slideBackgrounds(deckBody).every(
    (background) => typeof background?.value !== 'string' || isPlainPaint(background.value),
  );
}

const selectPost = `SELECT p.*, u.display_name AS author_display_name
  FROM community_posts p LEFT JOIN users u ON u.id = p.author_id`;

export function toPost(row: PostRow, viewerId: string) {
  return {
    id: row.id,
    kind: row.kind,
    visibility: row.visibility,
    title: row.title,
    body: row.body,
    verseRef: row.verse_ref,
    tags: JSON.parse(row.tags) as string[],
    deck: row.deck === null ? null : (JSON.parse(row.deck) as unknown),
    authorDisplayName: row.author_display_name ?? '',
    createdAt: row.created_at,
    updatedAt: row.updated_at,
    isMine: row.author_id === viewerId,
  };
}

/** Stored columns of a validated post; the deck is measured here because only its text has a size. */
function postColumns(post: PostBody) {
  const deckText =
    post.kind === 'NotationDeck' && post.deck != null ? JSON.stringify(post.deck) : null;
  if (deckText !== null && Buffer.byteLength(deckText) > maxDeckBytes) {
    throw payloadTooLarge(
      `The notation deck is too large to share (at most ${maxDeckBytes / (1024 * 1024)} MB). Remove some slides or large pictures.`,
    );
  }
  return {
    kind: post.kind,
    visibility: post.visibility,
    title: post.title,
    body: post.body,
    verse_ref: post.kind === 'FavouriteVerse' ? (post.verseRef ?? null) : null,
    tags: JSON.stringify(post.tags),
    deck: deckText,
  };
}

export type Feed = 'everyone' | 'mine';

/** Storage of community posts and their reports. */
export class PostStore {
  constructor(private readonly db: Queryable) {}

  find(id: string): Promise<PostRow | undefined> {
    return this.db.get<PostRow>(`${selectPost} WHERE p.id = ?`, [id]);
  }

  /** Newest first; the everyone feed leaves out public posts the viewer has reported. */
  feed(viewerId: string, feed: Feed, take: number, before?: string): Promise<PostRow[]> {
    const feedCondition =
      feed === 'everyone'
        ? `p.visibility = 'Public' AND NOT EXISTS (
             SELECT 1 FROM community_reports r WHERE r.post_id = p.id AND r.reporter_id = ?)`
        : 'p.author_id = ?';
    const beforeCondition = before === undefined ? '' : 'AND p.created_at < ?';
    return this.db.all<PostRow>(
      `${selectPost} WHERE ${feedCondition} ${beforeCondition}
       ORDER BY p.created_at DESC, p.${this.db.dialect.insertionOrder} DESC LIMIT ?`,
      [viewerId, ...(before === undefined ? [] : [before]), take],
    );
  }

  async create(authorId: string, post: PostBody): Promise<PostRow> {
    const id = randomUUID();
    const columns = postColumns(post);
    const now = nowIso();
    await this.db.run(
      `INSERT INTO community_posts (id, author_id, created_at, kind, visibility, title, body, verse_ref, tags, deck, updated_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      [id, authorId, now, columns.kind, ...changeableValues(columns), now],
    );
    return (await this.find(id)) as PostRow;
  }

  async update(id: string, post: PostBody): Promise<PostRow> {
    await this.db.run(
      `UPDATE community_posts SET visibility = ?, title = ?, body = ?,
         verse_ref = ?, tags = ?, deck = ?, updated_at = ? WHERE id = ?`,
      [...changeableValues(postColumns(post)), nowIso(), id],
    );
    return (await this.find(id)) as PostRow;
  }

  async remove(id: string): Promise<void> {
    await this.db.run('DELETE FROM community_posts WHERE id = ?', [id]);
  }

  /** A second report of one post by one reader changes nothing. */
  async report(postId: string, reporterId: string, reason: string | null): Promise<void> {
    await this.db.run(
      `INSERT INTO community_reports (post_id, reporter_id, reason, created_at)
       VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING`,
      [postId, reporterId, reason, nowIso()],
    );
  }
}

/** The columns an edit may change, in the order the statements above list them. */
const changeableValues = (columns: ReturnType<typeof postColumns>): SqlValue[] => [
  columns.visibility,
  columns.title,
  columns.body,
  columns.verse_ref,
  columns.tags,
  columns.deck,
];
