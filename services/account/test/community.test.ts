import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { TestService, type ErrorBody, type Session } from './helpers.js';

const serviceRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const paintCasesFile = path.resolve(serviceRoot, '../../data/plain-paint-cases.json');

interface Post {
  id: string;
  kind: string;
  visibility: string;
  title: string;
  body: string;
  verseRef: string | null;
  tags: string[];
  deck: { id: string; title: string; slides: unknown[] } | null;
  authorDisplayName: string;
  createdAt: string;
  isMine: boolean;
}

const solidSlide = { verseRef: 'notation-1', background: { type: 'solid', value: '#020617' } };
const deck = (slides: unknown[]) => ({ id: 'deck-1', title: 'Sunday', slides });

describe('community', () => {
  let service: TestService;
  let author: Session;
  let reader: Session;
  before(async () => {
    service = await TestService.start();
    author = await service.register('Lydia');
    reader = await service.register('Priscilla');
  });
  after(() => service.stop());

  const post = (session: Session, body: Record<string, unknown>) =>
    service.call<Post & ErrorBody>('POST', '/api/community', { token: session.accessToken, body });
  const feed = (session: Session, name: string, take = 30) =>
    service.ok<Post[]>('GET', `/api/community?feed=${name}&take=${take}`, {
      token: session.accessToken,
    });

  it('shows public posts to everyone and private ones only in the author\'s "mine" feed', async () => {
    const privatePost = await post(author, {
      kind: 'Post',
      visibility: 'Private',
      title: ' Quiet time ',
      body: 'Just for me',
      verseRef: 'ignored for this kind',
      tags: ['prayer', ' '],
      deck: null,
    });
    assert.equal(privatePost.status, 400, 'blank tags are refused');
    const created = await post(author, {
      kind: 'Post',
      visibility: 'Private',
      title: ' Quiet time ',
      body: 'Just for me',
      verseRef: 'ignored for this kind',
      tags: ['prayer'],
      deck: null,
    });
    assert.equal(created.status, 201);
    assert.deepEqual(
      { title: created.body.title, verseRef: created.body.verseRef, isMine: created.body.isMine },
      { title: 'Quiet time', verseRef: null, isMine: true },
    );
    const verse = await post(author, {
      kind: 'FavouriteVerse',
      visibility: 'Public',
      title: '',
      body: 'My anchor',
      verseRef: 'John 3:16',
      tags: [],
      deck: null,
    });
    assert.equal(verse.body.authorDisplayName, 'Lydia');

    const everyone = await feed(reader, 'everyone');
    assert.ok(everyone.some((listed) => listed.id === verse.body.id && !listed.isMine));
    assert.ok(everyone.every((listed) => listed.id !== created.body.id));
    const mine = await feed(author, 'mine');
    assert.deepEqual(
      mine.slice(0, 2).map((listed) => listed.id),
      [verse.body.id, created.body.id],
    );
    assert.ok((await feed(reader, 'mine')).every((listed) => listed.isMine));
    const hidden = await service.call('PUT', `/api/community/${created.body.id}`, {
      token: reader.accessToken,
      body: { kind: 'Post', visibility: 'Public', title: '', body: 'x', tags: [] },
    });
    assert.equal(hidden.status, 404);
  });

  it('takes at most `take` posts, newest first, and pages with `before`', async () => {
    const ids: string[] = [];
    for (let i = 0; i < 3; i++) {
      const created = await post(reader, {
        kind: 'Post',
        visibility: 'Public',
        title: `Update ${i}`,
        body: 'Hello',
        tags: [],
      });
      ids.push(created.body.id);
    }
    const page = await feed(reader, 'mine', 2);
    assert.deepEqual(
      page.map((listed) => listed.id),
      [ids[2], ids[1]],
    );
    const older = await service.ok<Post[]>(
      'GET',
      `/api/community?feed=mine&take=30&before=${encodeURIComponent(page[1]?.createdAt ?? '')}`,
      { token: reader.accessToken },
    );
    assert.ok(older.every((listed) => listed.createdAt < (page[1]?.createdAt ?? '')));
    const badTake = await service.call<ErrorBody>('GET', '/api/community?feed=everyone&take=0', {
      token: reader.accessToken,
    });
    assert.equal(badTake.body.description, 'take must be from 1 to 100.');
  });

  it('keeps each tag of a post once, on create and on edit', async () => {
    const body = { kind: 'Post', visibility: 'Public', title: 'Tags', body: 'B' };
    const created = await post(author, { ...body, tags: ['prayer', 'hope', ' prayer', 'prayer'] });
    assert.deepEqual(created.body.tags, ['prayer', 'hope']);
    const edited = await service.ok<Post>('PUT', `/api/community/${created.body.id}`, {
      token: author.accessToken,
      body: { ...body, tags: ['hope', 'hope '] },
    });
    assert.deepEqual(edited.tags, ['hope']);
  });

  it('lets only the author edit or delete, and keeps the kind fixed', async () => {
    const created = await post(author, {
      kind: 'Post',
      visibility: 'Public',
      title: 'A',
      body: 'B',
      tags: [],
    });
    const id = created.body.id;
    for (const [method, body] of [
      ['PUT', { kind: 'Post', visibility: 'Public', title: 'Hijacked', body: 'x', tags: [] }],
      ['DELETE', undefined],
    ] as const) {
      const reply = await service.call<ErrorBody>(method, `/api/community/${id}`, {
        token: reader.accessToken,
        body,
      });
      assert.equal(reply.status, 403);
      assert.equal(reply.body.description, 'You can only change your own posts.');
    }
    const kindChange = await service.call<ErrorBody>('PUT', `/api/community/${id}`, {
      token: author.accessToken,
      body: { kind: 'FavouriteVerse', visibility: 'Public', body: 'x', verseRef: 'Ps 1', tags: [] },
    });
    assert.equal(kindChange.body.description, "A post's type cannot be changed.");
    const madePrivate = await service.ok<Post>('PUT', `/api/community/${id}`, {
      token: author.accessToken,
      body: { kind: 'Post', visibility: 'Private', title: 'A2', body: 'B2', tags: ['x'] },
    });
    assert.deepEqual([madePrivate.title, madePrivate.visibility], ['A2', 'Private']);
    assert.ok((await feed(reader, 'everyone')).every((listed) => listed.id !== id));
    assert.equal(
      (await service.call('DELETE', `/api/community/${id}`, { token: author.accessToken })).status,
      204,
    );
    assert.ok((await feed(author, 'mine')).every((listed) => listed.id !== id));
  });

  it('accepts reports once per reader and hides reported posts from that reader', async () => {
    const created = await post(author, {
      kind: 'Post',
      visibility: 'Public',
      title: '',
      body: 'Spam?',
      tags: [],
    });
    const own = await service.call<ErrorBody>('POST', `/api/community/${created.body.id}/reports`, {
      token: author.accessToken,
      body: { reason: null },
    });
    assert.equal(own.body.description, 'You cannot report your own post.');
    for (let i = 0; i < 2; i++) {
      const reply = await service.call('POST', `/api/community/${created.body.id}/reports`, {
        token: reader.accessToken,
        body: { reason: 'Reported from community feed' },
      });
      assert.equal(reply.status, 204);
    }
    assert.ok((await feed(reader, 'everyone')).every((listed) => listed.id !== created.body.id));
    assert.ok((await feed(author, 'everyone')).some((listed) => listed.id === created.body.id));
  });

  const invalidPosts: [string, Record<string, unknown>, number, string][] = [
    [
      'an unknown kind',
      { kind: 'Poll', visibility: 'Public', body: 'x' },
      400,
      'kind must be Post, FavouriteVerse or NotationDeck.',
    ],
    [
      'an empty body',
      { kind: 'Post', visibility: 'Public', body: '  ' },
      400,
      'Write something in the body.',
    ],
    [
      'a favourite verse without reference',
      { kind: 'FavouriteVerse', visibility: 'Private', body: 'x', verseRef: ' ' },
      400,
      'A favourite verse post needs a verse reference.',
    ],
    [
      'a deck post without deck',
      { kind: 'NotationDeck', visibility: 'Private', title: 'Deck' },
      400,
      'A notation deck post needs a deck.',
    ],
    [
      'a deck post without title',
      { kind: 'NotationDeck', visibility: 'Private', title: ' ', deck: deck([solidSlide]) },
      400,
      'A notation deck post needs a title.',
    ],
    [
      'a deck of 81 slides',
      {
        kind: 'NotationDeck',
        visibility: 'Private',
        title: 'Deck',
        deck: deck(Array(81).fill(solidSlide)),
      },
      400,
      'A deck can have at most 80 slides.',
    ],
    [
      'a public deck with a DATA: background',
      {
        kind: 'NotationDeck',
        visibility: 'Public',
        title: 'Deck',
        deck: deck([
          solidSlide,
          { background: { type: 'solid', value: 'DATA:image/png;base64,AA' } },
        ]),
      },
      400,
      'Public notation decks cannot include image or data URL slide backgrounds yet. Choose Only me or use a preset/solid background.',
    ],
    [
      'a public deck with an image background',
      {
        kind: 'NotationDeck',
        visibility: 'Public',
        title: 'Deck',
        deck: deck([{ background: { type: 'image', value: 'x.png' } }]),
      },
      400,
      'Public notation decks cannot include image or data URL slide backgrounds yet. Choose Only me or use a preset/solid background.',
    ],
    [
      'a deck over 2 MB',
      {
        kind: 'NotationDeck',
        visibility: 'Private',
        title: 'Deck',
        deck: deck([{ ...solidSlide, text: 'x'.repeat(2 * 1024 * 1024) }]),
      },
      413,
      'The notation deck is too large to share (at most 2 MB). Remove some slides or large pictures.',
    ],
  ];
  for (const [label, body, status, description] of invalidPosts) {
    it(`refuses ${label}`, async () => {
      const reply = await post(author, { tags: [], ...body });
      assert.equal(reply.status, status);
      assert.equal(reply.body.description, description);
    });
  }

  // The app's own table: the service takes exactly the backgrounds the app lets a public deck carry.
  const paintCases = JSON.parse(fs.readFileSync(paintCasesFile, 'utf8')) as [string, boolean][];
  for (const [value, paint] of paintCases) {
    it(`${paint ? 'shares' : 'refuses'} a public deck with the background ${JSON.stringify(value)}`, async () => {
      const reply = await post(author, {
        kind: 'NotationDeck',
        visibility: 'Public',
        title: 'Deck',
        tags: [],
        deck: deck([solidSlide, { background: { type: 'solid', value } }]),
      });
      assert.equal(reply.status, paint ? 201 : 400);
      if (!paint) {
        assert.equal(
          reply.body.description,
          'Public notation decks can only use plain colours and gradients as slide backgrounds. Choose Only me or use a preset/solid background.',
        );
      }
    });
  }

  it('keeps a private deck with a picture background, deck and all', async () => {
    const pictureDeck = deck([
      { background: { type: 'image', value: 'data:image/png;base64,AA' } },
    ]);
    const created = await post(author, {
      kind: 'NotationDeck',
      visibility: 'Private',
      title: 'Sunday',
      body: '',
      tags: [],
      deck: pictureDeck,
    });
    assert.equal(created.status, 201);
    assert.deepEqual(created.body.deck, pictureDeck);
  });

  it('shares a public deck painted with colours and gradients', async () => {
    const paintedDeck = deck([
      solidSlide,
      {
        background: {
          type: 'motion',
          value:
            'radial-gradient(circle at 22% 28%, rgba(20, 184, 166, 0.58), transparent 34%), linear-gradient(135deg, #08111f 0%, #052e2b 100%)',
        },
      },
      { background: { type: 'solid', value: 'hsl(210 40% 20% / 0.5)' } },
    ]);
    const created = await post(author, {
      kind: 'NotationDeck',
      visibility: 'Public',
      title: 'Sunday',
      tags: [],
      deck: paintedDeck,
    });
    assert.equal(created.status, 201);
    assert.deepEqual(created.body.deck, paintedDeck);
  });

  it('keeps a private deck whose background is a URL: only its author draws it', async () => {
    const created = await post(author, {
      kind: 'NotationDeck',
      visibility: 'Private',
      title: 'Sunday',
      tags: [],
      deck: deck([{ background: { type: 'solid', value: 'url(a.png)' } }]),
    });
    assert.equal(created.status, 201);
  });

  it('refuses a request body over the service limit with a clear 413', async () => {
    const reply = await post(author, {
      kind: 'Post',
      visibility: 'Private',
      body: 'x'.repeat(5 * 1024 * 1024),
      tags: [],
    });
    assert.equal(reply.status, 413);
    assert.equal(reply.body.description, 'The request body is too large.');
  });
});
