import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { TestService } from './helpers.js';

describe('CORS', () => {
  let service: TestService;
  before(async () => {
    service = await TestService.start();
  });
  after(() => service.stop());

  const preflight = (origin: string, path = '/api/notes') =>
    fetch(`${service.baseUrl}${path}`, {
      method: 'OPTIONS',
      headers: {
        origin,
        'access-control-request-method': 'PUT',
        'access-control-request-headers': 'authorization,content-type',
      },
    });

  const allowed = [
    'kovalin://app',
    'http://127.0.0.1:5173',
    'http://localhost:4173',
    'http://localhost',
  ];
  for (const origin of allowed) {
    it(`allows ${origin} with credentials`, async () => {
      const response = await preflight(origin);
      assert.equal(response.status, 204);
      assert.equal(response.headers.get('access-control-allow-origin'), origin);
      assert.equal(response.headers.get('access-control-allow-credentials'), 'true');
      assert.match(response.headers.get('access-control-allow-methods') ?? '', /PUT/);
      assert.match(response.headers.get('access-control-allow-headers') ?? '', /authorization/);
    });
  }

  const refused = ['https://evil.example', 'http://127.0.0.1.evil.example', 'kovalin://other'];
  for (const origin of refused) {
    it(`gives ${origin} no CORS permission`, async () => {
      const response = await preflight(origin);
      assert.equal(response.headers.get('access-control-allow-origin'), null);
    });
  }

  it('answers an actual request from the app with its origin and an error body', async () => {
    const response = await fetch(`${service.baseUrl}/api/notes`, {
      headers: { origin: 'kovalin://app' },
    });
    assert.equal(response.status, 401);
    assert.equal(response.headers.get('access-control-allow-origin'), 'kovalin://app');
    const body = (await response.json()) as { title: string; description: string };
    assert.equal(typeof body.title, 'string');
    assert.equal(typeof body.description, 'string');
  });
});
