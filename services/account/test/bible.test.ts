import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import Database from 'better-sqlite3';
import { TestService, type ErrorBody } from './helpers.js';

interface PassageReply {
  reference: string;
  verses: { book_name: string; chapter: number; verse: number; text: string }[];
}

describe('Bible passages from the built-in fixture', () => {
  let service: TestService;
  before(async () => {
    service = await TestService.start();
  });
  after(() => service.stop());

  const found: [string, string, string, number[]][] = [
    ['john+3:16', 'kjv', 'John 3:16', [16]],
    ['john+3', 'KJV', 'John 3', [16, 17]],
    ['jude', 'kjv', 'Jude 1', [1, 2]],
    ['genesis+1', 'web', 'Genesis 1', [1, 2, 3]],
    ['psalms+23:4', 'kjv', 'Psalms 23:4', [4]],
  ];
  for (const [passage, translation, reference, verses] of found) {
    it(`answers ${passage} in ${translation}`, async () => {
      const reply = await service.ok<PassageReply>(
        'GET',
        `/bible/${passage}?translation=${translation}`,
      );
      assert.equal(reply.reference, reference);
      assert.deepEqual(
        reply.verses.map((verse) => verse.verse),
        verses,
      );
      for (const verse of reply.verses) {
        assert.equal(verse.book_name, reference.replace(/ \d.*$/, ''));
        assert.ok(verse.text.length > 0);
      }
    });
  }

  const missing: [string, string][] = [
    ['/bible/john+3:99?translation=kjv', 'Passage not found in KJV: john+3:99'],
    ['/bible/john+22?translation=kjv', 'Passage not found: john+22'],
    ['/bible/hezekiah+1?translation=kjv', 'Passage not found: hezekiah+1'],
    ['/bible/john+3:16?translation=xyz', 'Passage not found in XYZ: john+3:16'],
  ];
  for (const [url, description] of missing) {
    it(`answers 404 for ${url}`, async () => {
      const reply = await service.call<ErrorBody>('GET', url);
      assert.equal(reply.status, 404);
      assert.equal(reply.body.description, description);
    });
  }
});

describe('Bible passages from an offline Bible database', () => {
  let service: TestService;
  let folder: string;
  before(async () => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kovalin-bible-'));
    const file = path.join(folder, 'kovalin_local.db');
    const db = new Database(file);
    db.exec(`CREATE TABLE verses (id INTEGER PRIMARY KEY, book TEXT NOT NULL, book_short TEXT NOT NULL,
               chapter INTEGER NOT NULL, verse INTEGER NOT NULL, text TEXT NOT NULL, translation TEXT NOT NULL)`);
    const insert = db.prepare(
      'INSERT INTO verses (book, book_short, chapter, verse, text, translation) VALUES (?, ?, ?, ?, ?, ?)',
    );
    insert.run('1 Samuel', '1SA', 3, 10, 'Speak; for thy servant heareth.', 'KJV');
    insert.run('1 Samuel', '1SA', 3, 9, 'Speak, LORD; for thy servant heareth.', 'KJV');
    insert.run('Song of Solomon', 'SNG', 2, 1, 'I am the rose of Sharon.', 'WEB');
    db.close();
    service = await TestService.start({ bibleDbPath: file });
  });
  after(async () => {
    await service.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  });

  it('maps the book slug to its code and the lower-case translation to the stored code', async () => {
    const chapter = await service.ok<PassageReply>('GET', '/bible/1+samuel+3?translation=kjv');
    assert.deepEqual(
      chapter.verses.map(({ verse, book_name }) => [verse, book_name]),
      [
        [9, '1 Samuel'],
        [10, '1 Samuel'],
      ],
    );
    const song = await service.ok<PassageReply>(
      'GET',
      '/bible/song+of+solomon+2:1?translation=web',
    );
    assert.equal(song.verses[0]?.text, 'I am the rose of Sharon.');
  });

  it('serves only what the database holds (the fixture is not mixed in)', async () => {
    const reply = await service.call('GET', '/bible/john+3:16?translation=kjv');
    assert.equal(reply.status, 404);
  });
});
