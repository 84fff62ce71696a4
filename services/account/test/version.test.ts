import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { TestService } from './helpers.js';

const serviceRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const versionScript = path.resolve(serviceRoot, '../../scripts/project-version.mjs');

describe('version', () => {
  let service: TestService;
  before(async () => {
    service = await TestService.start();
  });
  after(() => service.stop());

  for (const query of ['', `?challenge=${'ab'.repeat(16)}`]) {
    it(`reports the CMake project version on /health${query === '' ? '' : ' with a challenge'}`, async () => {
      const { projectVersion } = (await import(pathToFileURL(versionScript).href)) as {
        projectVersion: () => string;
      };
      const response = await fetch(`${service.baseUrl}/health${query}`);
      const body = (await response.json()) as { version?: unknown };
      assert.equal(response.status, 200);
      assert.match(projectVersion(), /^\d+\.\d+\.\d+$/);
      assert.equal(body.version, projectVersion());
    });
  }
});
