import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { TestService, type ErrorBody, type Session } from './helpers.js';

interface Note {
  id: string;
  verseRef: string;
  content: string;
  tags: string[];
  isShared: boolean;
  createdAt: string;
  updatedAt: string;
}

describe('notes', () => {
  let service: TestService;
  let owner: Session;
  let stranger: Session;
  before(async () => {
    service = await TestService.start();
    owner = await service.register('Mary');
    stranger = await service.register('Martha');
  });
  after(() => service.stop());

  const create = (session: Session, body: Record<string, unknown>) =>
    service.call<Note & ErrorBody>('POST', '/api/notes', { token: session.accessToken, body });

  it('creates, lists newest first, updates and deletes own notes', async () => {
    const first = await create(owner, {
      verseRef: ' jhn.3 ',
      content: 'God so loved',
      tags: ['love'],
      isShared: false,
    });
    assert.equal(first.status, 201);
    assert.equal(first.body.verseRef, 'jhn.3', 'kept as typed, trimmed');
    const second = await create(owner, {
      verseRef: '1JN.1.9',
      content: 'He is faithful',
      tags: [' faith ', 'grace'],
      isShared: true,
    });
    assert.deepEqual(second.body.tags, ['faith', 'grace']);

    const listed = await service.ok<Note[]>('GET', '/api/notes', { token: owner.accessToken });
    assert.deepEqual(
      listed.map((note) => note.id),
      [second.body.id, first.body.id],
    );

    const updated = await service.ok<Note>('PUT', `/api/notes/${first.body.id}`, {
      token: owner.accessToken,
      body: { content: 'For God so loved the world', tags: [], isShared: true, verseRef: 'GEN.1' },
    });
    assert.equal(updated.content, 'For God so loved the world');
    assert.equal(updated.verseRef, 'jhn.3', 'the reference cannot be changed');
    assert.equal(updated.isShared, true);
    assert.ok(updated.updatedAt >= updated.createdAt);

    const removed = await service.call('DELETE', `/api/notes/${first.body.id}`, {
      token: owner.accessToken,
    });
    assert.equal(removed.status, 204);
    const remaining = await service.ok<Note[]>('GET', '/api/notes', { token: owner.accessToken });
    assert.deepEqual(
      remaining.map((note) => note.id),
      [second.body.id],
    );
  });

  const refusedReferences = ['John 3:16', 'JHN 3 16', '4JN.1', 'JHN.', 'JHN.3.16.1'];
  for (const verseRef of refusedReferences) {
    it(`refuses the reference "${verseRef}"`, async () => {
      const reply = await create(owner, { verseRef, content: 'x', tags: [], isShared: false });
      assert.equal(reply.status, 400);
      assert.equal(
        reply.body.description,
        'Use format BOOK.CHAPTER or BOOK.CHAPTER.VERSE (e.g. JHN.3.16).',
      );
    });
  }

  const refusedBodies: [string, Record<string, unknown>, string][] = [
    ['an empty reflection', { verseRef: 'JHN.1', content: '  ' }, 'Reflection is required.'],
    [
      'tags that are not texts',
      { verseRef: 'JHN.1', content: 'x', tags: [1] },
      'tags.0: Expected string, received number.',
    ],
    [
      'too many tags',
      { verseRef: 'JHN.1', content: 'x', tags: Array(21).fill('t') },
      'At most 20 tags are allowed.',
    ],
    [
      'a non-boolean share flag',
      { verseRef: 'JHN.1', content: 'x', isShared: 'yes' },
      'isShared must be true or false.',
    ],
  ];
  for (const [label, body, description] of refusedBodies) {
    it(`refuses a note with ${label}`, async () => {
      const reply = await create(owner, body);
      assert.equal(reply.status, 400);
      assert.equal(reply.body.description, description);
    });
  }

  it("keeps each user's notes private: others get 404 and see none of them", async () => {
    const note = await create(owner, {
      verseRef: 'PSA.23.1',
      content: 'Mine',
      tags: [],
      isShared: true,
    });
    const othersList = await service.ok<Note[]>('GET', '/api/notes', {
      token: stranger.accessToken,
    });
    assert.ok(othersList.every((listed) => listed.id !== note.body.id));
    for (const [method, body] of [
      ['PUT', { content: 'Stolen', tags: [], isShared: false }],
      ['DELETE', undefined],
    ] as const) {
      const reply = await service.call<ErrorBody>(method, `/api/notes/${note.body.id}`, {
        token: stranger.accessToken,
        body,
      });
      assert.equal(reply.status, 404);
      assert.equal(reply.body.description, 'Note not found.');
    }
    const mine = await service.ok<Note[]>('GET', '/api/notes', { token: owner.accessToken });
    assert.equal(mine.find((listed) => listed.id === note.body.id)?.content, 'Mine');
  });

  it('requires a signed-in user', async () => {
    assert.equal((await service.call('GET', '/api/notes')).status, 401);
  });
});
