import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { bookCatalog, bookForCode, bookForSlug, type BookRecord } from '../src/bible/catalog.js';
import { TestService } from './helpers.js';

const serviceRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const dataFile = path.resolve(serviceRoot, '../../data/bible-books.json');
const generator = path.join(serviceRoot, 'scripts/generate-books.js');

describe('book catalogue', () => {
  it('holds the shared data file, 66 books in canonical order', () => {
    const shared = JSON.parse(fs.readFileSync(dataFile, 'utf8')) as BookRecord[];
    const ownFields = ({ code, name, chapters, testament }: BookRecord): BookRecord => ({
      code,
      name,
      chapters,
      testament,
    });
    assert.deepEqual(bookCatalog.map(ownFields), shared.map(ownFields));
    assert.equal(bookCatalog.length, 66);
    assert.deepEqual(
      bookCatalog.map((book) => book.testament),
      [...Array<string>(39).fill('OT'), ...Array<string>(27).fill('NT')],
    );
    assert.deepEqual(
      [bookCatalog[0]?.code, bookCatalog[38]?.code, bookCatalog[39]?.code, bookCatalog[65]?.code],
      ['GEN', 'MAL', 'MAT', 'REV'],
    );
    assert.equal(
      bookCatalog.reduce((sum, book) => sum + book.chapters, 0),
      1189,
    );
  });

  const slugs: [string, string][] = [
    ['GEN', 'genesis'],
    ['1SA', '1+samuel'],
    ['SNG', 'song+of+solomon'],
    ['PSA', 'psalms'],
    ['JHN', 'john'],
    ['3JN', '3+john'],
    ['JUD', 'jude'],
    ['REV', 'revelation'],
  ];
  for (const [code, slug] of slugs) {
    it(`names ${code} by the slug ${slug}, and the slug leads back to it`, () => {
      assert.equal(bookForCode(code.toLowerCase())?.slug, slug);
      assert.equal(bookForSlug(slug.toUpperCase())?.code, code);
    });
  }

  it('gives every book a distinct slug', () => {
    assert.equal(new Set(bookCatalog.map((book) => book.slug)).size, 66);
    for (const book of bookCatalog) assert.equal(bookForSlug(book.slug), book);
  });

  describe('the passage API', () => {
    let service: TestService;
    before(async () => {
      service = await TestService.start();
    });
    after(() => service.stop());

    it('finds every book by its slug (404 names the translation, not an unknown passage)', async () => {
      for (const book of bookCatalog) {
        const reply = await service.call<{ description: string }>(
          'GET',
          `/bible/${book.slug}+${book.chapters}?translation=none`,
        );
        assert.equal(
          reply.body.description,
          `Passage not found in NONE: ${book.slug}+${book.chapters}`,
        );
      }
    });
  });

  describe('generation from the data file', () => {
    let folder: string;
    before(() => {
      folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kovalin-books-'));
    });
    after(() => {
      fs.rmSync(folder, { recursive: true, force: true });
    });

    const shared = (): BookRecord[] =>
      JSON.parse(fs.readFileSync(dataFile, 'utf8')) as BookRecord[];
    const broken: [string, () => unknown, string][] = [
      ['a missing book', () => shared().slice(1), 'expected a list of 66 books'],
      [
        'a book without chapters',
        () => shared().map((book, index) => (index === 4 ? { ...book, chapters: 0 } : book)),
        'book 5 ({"code":"DEU","name":"Deuteronomy","chapters":0,"osis":"Deut","testament":"OT"}): chapters must be a positive integer',
      ],
      [
        'an unknown testament',
        () => shared().map((book, index) => (index === 65 ? { ...book, testament: 'XT' } : book)),
        'testament must be OT or NT',
      ],
      [
        'a repeated code',
        () => shared().map((book, index) => (index === 1 ? { ...book, code: 'GEN' } : book)),
        'codes must be unique',
      ],
    ];
    for (const [label, content, problem] of broken) {
      it(`refuses a data file with ${label}, naming the file and the problem`, () => {
        const input = path.join(folder, 'books.json');
        const output = path.join(folder, 'books.generated.ts');
        fs.writeFileSync(input, JSON.stringify(content()));
        const run = spawnSync(process.execPath, [generator, input, output], { encoding: 'utf8' });
        assert.equal(run.status, 1);
        assert.ok(
          run.stderr.startsWith(`Cannot generate the book catalogue: ${input}: `),
          run.stderr,
        );
        assert.ok(run.stderr.includes(problem), run.stderr);
        assert.equal(fs.existsSync(output), false);
      });
    }
  });
});
