import fs from 'node:fs';
import type { FastifyInstance, FastifyReply } from 'fastify';
import type { SongPackRepository } from './folder.js';

// A stand-in for the code-hosting service that holds the song packs, so the app can fetch
// packs with no internet: the tree API under /songpacks/api and the raw-content host under
// /songpacks/raw, answering the paths, header and reply fields the app relies on.

export const songPackPrefix = '/songpacks';
const treeMediaType = 'application/vnd.github+json';
const rawFolderPath = '/main/txt/';

function notFoundJson(reply: FastifyReply) {
  return reply.code(404).send({ message: 'Not Found', status: '404' });
}

function acceptsTreeMediaType(accept: string | undefined): boolean {
  return (accept ?? '').split(',').some((part) => part.split(';')[0]?.trim() === treeMediaType);
}

/** The decoded file name after ".../main/txt/", or null when the address is not of that form. */
function rawFileName(url: string, repository: string): string | null {
  const prefix = `${songPackPrefix}/raw/${repository}${rawFolderPath}`;
  const pathOnly = url.split('?')[0] ?? '';
  if (!pathOnly.startsWith(prefix)) return null;
  try {
    return decodeURIComponent(pathOnly.slice(prefix.length));
  } catch {
    return null;
  }
}

export function registerSongPackRoutes(
  app: FastifyInstance,
  repository: string,
  pack: SongPackRepository,
): void {
  app.get<{ Params: { owner: string; name: string }; Querystring: { recursive?: string } }>(
    `${songPackPrefix}/api/repos/:owner/:name/git/trees/HEAD`,
    (request, reply) => {
      if (`${request.params.owner}/${request.params.name}` !== repository) {
        return notFoundJson(reply);
      }
      if (!acceptsTreeMediaType(request.headers.accept)) {
        return reply.code(415).send({ message: `Send Accept: ${treeMediaType}`, status: '415' });
      }
      const recursive = request.query.recursive !== undefined;
      const tree = pack.entries
        .filter((entry) => recursive || !entry.path.includes('/'))
        .map(({ path, type, sha, size }) => ({
          path,
          mode: type === 'tree' ? '040000' : '100644',
          type,
          sha,
          ...(size === undefined ? {} : { size }),
        }));
      return reply.type(treeMediaType).send({ sha: 'HEAD', tree, truncated: false });
    },
  );

  app.get(`${songPackPrefix}/raw/*`, (request, reply) => {
    const name = rawFileName(request.raw.url ?? '', repository);
    const file = name === null ? undefined : pack.files.get(`txt/${name}`);
    if (file === undefined) return reply.code(404).type('text/plain').send('404: Not Found');
    return reply.type('text/plain; charset=utf-8').send(fs.readFileSync(file));
  });
}
