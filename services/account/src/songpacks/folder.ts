import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

// A song-pack repository as a folder on disk: every file below it is a repository file at
// the same relative path. An optional manifest lists paths the tree names but the raw host
// has no file for, as a repository can list a file its content host fails to serve.

export const manifestName = 'songpack.json';

export interface RepositoryEntry {
  path: string;
  type: 'blob' | 'tree';
  /** Absolute file on disk; absent for folders and for listed-only paths. */
  file?: string;
  sha: string;
  size?: number;
}

export interface SongPackRepository {
  /** Tree entries in path order, folders included, as the tree API lists them. */
  entries: RepositoryEntry[];
  /** Repository path → file on disk: the only files the raw host serves. */
  files: Map<string, string>;
}

function gitSha(kind: string, content: Buffer | string): string {
  const body = Buffer.from(content);
  return createHash('sha1').update(`${kind} ${body.length}\0`).update(body).digest('hex');
}

function listedOnlyPaths(root: string): string[] {
  const manifest = path.join(root, manifestName);
  if (!fs.existsSync(manifest)) return [];
  const parsed = JSON.parse(fs.readFileSync(manifest, 'utf8')) as { listedWithoutFile?: unknown };
  const listed = parsed.listedWithoutFile;
  return Array.isArray(listed) ? listed.filter((item) => typeof item === 'string') : [];
}

function walk(root: string, relative: string, entries: RepositoryEntry[]): void {
  for (const item of fs.readdirSync(path.join(root, relative), { withFileTypes: true })) {
    const repoPath = relative === '' ? item.name : `${relative}/${item.name}`;
    if (repoPath === manifestName) continue;
    const file = path.join(root, repoPath);
    if (item.isDirectory()) {
      entries.push({ path: repoPath, type: 'tree', sha: gitSha('tree', repoPath) });
      walk(root, repoPath, entries);
    } else if (item.isFile()) {
      const content = fs.readFileSync(file);
      entries.push({
        path: repoPath,
        type: 'blob',
        file,
        sha: gitSha('blob', content),
        size: content.length,
      });
    }
  }
}

/** Reads the folder once; later requests are answered from this map only. */
export function readSongPackFolder(root: string): SongPackRepository {
  const entries: RepositoryEntry[] = [];
  walk(path.resolve(root), '', entries);
  for (const listed of listedOnlyPaths(root)) {
    entries.push({ path: listed, type: 'blob', sha: gitSha('blob', listed), size: 0 });
  }
  entries.sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
  const files = new Map<string, string>();
  for (const entry of entries) if (entry.file !== undefined) files.set(entry.path, entry.file);
  return { entries, files };
}
