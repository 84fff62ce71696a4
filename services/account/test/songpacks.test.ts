import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { TestService } from './helpers.js';

const fixtureDir = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  '../../test/fixtures/songpacks',
);
const treePath = '/songpacks/api/repos/kovalin/song-packs/git/trees/HEAD?recursive=1';
const rawBase = '/songpacks/raw/kovalin/song-packs/main/txt/';
const accept = { accept: 'application/vnd.github+json' };

interface TreeReply {
  tree: { path: string; type: string }[];
}

describe('the stand-in song-pack host', () => {
  let service: TestService;
  const get = (urlPath: string, headers: Record<string, string> = {}) =>
    fetch(service.baseUrl + urlPath, { headers });

  before(async () => {
    service = await TestService.start({ songPackDir: fixtureDir });
  });
  after(() => service.stop());

  it('lists every file and folder of the repository, listed-only paths included', async () => {
    const reply = await get(treePath, accept);
    assert.equal(reply.status, 200);
    const { tree } = (await reply.json()) as TreeReply;
    const byPath = new Map(tree.map((entry) => [entry.path, entry.type]));
    assert.equal(byPath.get('txt'), 'tree');
    assert.equal(byPath.get('txt/drafts'), 'tree');
    assert.equal(byPath.get('docs/about VV Malayalam 2021 13.md'), 'blob');
    assert.equal(byPath.get('txt/30 Lost Song VV Malayalam 2021 30.txt'), 'blob');
    assert.equal(byPath.get('txt/12 Morning Hymn പ്രഭാത ഗീതം VV Malayalam 2021 345.txt'), 'blob');
    assert.equal(byPath.has('songpack.json'), false);
  });

  it('lists only the top level without recursive', async () => {
    const reply = await get(treePath.replace('?recursive=1', ''), accept);
    const { tree } = (await reply.json()) as TreeReply;
    assert.deepEqual(tree.map((entry) => entry.path).sort(), ['docs', 'txt']);
  });

  const refused: [string, string, Record<string, string>, number][] = [
    ['another repository', treePath.replace('song-packs', 'other'), accept, 404],
    ['a request without the API media type', treePath, { accept: 'application/json' }, 415],
  ];
  for (const [name, urlPath, headers, status] of refused) {
    it(`answers ${status} to ${name}`, async () => {
      assert.equal((await get(urlPath, headers)).status, status);
    });
  }

  const served: [string, string][] = [
    ['12 Morning Hymn പ്രഭാത ഗീതം VV Malayalam 2021 345.txt', '1 പ്രഭാതത്തിൽ ഞാൻ ഉണരുന്നു'],
    ['6 Praise #1? 100% & More VV Malayalam 2021 10.txt', '1 ഇതാ ഒരു ഗാനം'],
  ];
  for (const [name, firstLine] of served) {
    it(`serves the encoded name ${name}`, async () => {
      const reply = await get(rawBase + encodeURIComponent(name));
      assert.equal(reply.status, 200);
      assert.match(reply.headers.get('content-type') ?? '', /^text\/plain/);
      assert.equal((await reply.text()).split('\n')[0], firstLine);
    });
  }

  const unserved: [string, string, number][] = [
    [
      'a listed file it has no text for',
      rawBase + encodeURIComponent('30 Lost Song VV Malayalam 2021 30.txt'),
      404,
    ],
    ['a path outside the song folder', rawBase + encodeURIComponent('../songpack.json'), 404],
    ['a dotted path', `${rawBase}..%2F..%2Fpackage.json`, 404],
    [
      'another branch',
      rawBase.replace('/main/', '/dev/') +
        encodeURIComponent('7 Silent Song VV Malayalam 2021 11.txt'),
      404,
    ],
    // The framework refuses an address it cannot decode before any route sees it.
    ['a malformed escape', `${rawBase}%E0%A4`, 400],
  ];
  for (const [name, urlPath, status] of unserved) {
    it(`answers ${status} for ${name}`, async () => {
      assert.equal((await get(urlPath)).status, status);
    });
  }

  it('allows the app origin to read the tree', async () => {
    const reply = await get(treePath, { ...accept, origin: 'kovalin://app' });
    assert.equal(reply.headers.get('access-control-allow-origin'), 'kovalin://app');
  });
});

describe('a service without a song-pack folder', () => {
  it('has no song-pack routes', async () => {
    const service = await TestService.start();
    try {
      const reply = await fetch(service.baseUrl + treePath, { headers: accept });
      assert.equal(reply.status, 404);
    } finally {
      await service.stop();
    }
  });
});
