import { songPackSource } from '@/settings'

// The code-hosting service that holds the song packs: its tree API lists the files, its
// raw-content host serves each song text.

export interface TreeEntry {
  path?: unknown
  type?: unknown
}

/** Every entry of the repository's file tree at its head. */
export async function fetchRepositoryTree(): Promise<TreeEntry[]> {
  const { apiBaseUrl, repository } = songPackSource
  const response = await fetch(`${apiBaseUrl}/repos/${repository}/git/trees/HEAD?recursive=1`, {
    headers: { Accept: 'application/vnd.github+json' },
  })
  if (!response.ok) throw new Error(`GitHub API error: ${response.status}`)
  const reply = (await response.json()) as { tree?: unknown }
  return Array.isArray(reply?.tree)
    ? reply.tree.filter((entry): entry is TreeEntry => typeof entry === 'object' && entry !== null)
    : []
}

/** The text of a song file, "txt/…" as the tree named it. */
export async function fetchSongText(filePath: string): Promise<string> {
  const { rawBaseUrl, repository } = songPackSource
  const fileName = encodeURIComponent(filePath.replace(/^txt\//, ''))
  const response = await fetch(`${rawBaseUrl}/${repository}/main/txt/${fileName}`)
  if (!response.ok) throw new Error(`Failed to fetch song content: ${response.status}`)
  return response.text()
}

export const songPackService = { fetchRepositoryTree, fetchSongText }
