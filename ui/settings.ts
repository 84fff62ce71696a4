// Service addresses, read once in one place. The desktop host may hand the page its own
// values before the UI boots (so an installed app can point at a church's server, and tests
// at a service on a free port); otherwise the build's Vite env applies, then the defaults.

const DEFAULT_API_BASE_URL = 'http://127.0.0.1:5757'
const DEFAULT_BIBLE_API_BASE_URL = 'http://127.0.0.1:5757/bible'
// The local account service's stand-in for the code-hosting service that holds the song packs.
const DEFAULT_SONG_PACK_API_BASE_URL = 'http://127.0.0.1:5757/songpacks/api'
const DEFAULT_SONG_PACK_RAW_BASE_URL = 'http://127.0.0.1:5757/songpacks/raw'
const DEFAULT_SONG_PACK_REPOSITORY = 'kovalin/song-packs'

/** What the host may inject as `window.__KOVALIN_SETTINGS__`; only the keys it sets. */
export interface InjectedSettings {
  apiBaseUrl?: string
  bibleApiBaseUrl?: string
  songPackApiBaseUrl?: string
  songPackRawBaseUrl?: string
  songPackRepository?: string
  /** Set when an installed update could not start and the host went back to this version. */
  updateRolledBackTo?: string
}

declare global {
  interface Window {
    __KOVALIN_SETTINGS__?: InjectedSettings
  }
}

export type BuildSettings = Pick<ImportMetaEnv, 'VITE_API_BASE_URL' | 'VITE_BIBLE_API_BASE_URL'>

export type SongPackBuildSettings = Pick<
  ImportMetaEnv,
  'VITE_SONG_PACK_API_BASE_URL' | 'VITE_SONG_PACK_RAW_BASE_URL' | 'VITE_SONG_PACK_REPOSITORY'
>

/** Where the song packs come from: the repository, its REST API and its raw-file host. */
export interface SongPackSource {
  apiBaseUrl: string
  rawBaseUrl: string
  /** "owner/name" */
  repository: string
}

export interface ServiceAddresses {
  apiBaseUrl: string
  bibleApiBaseUrl: string
}

/** An http(s) address without trailing slashes, or null when the value is not one. */
export function httpBaseUrl(value: unknown): string | null {
  if (typeof value !== 'string') return null
  const trimmed = value.trim()
  let parsed: URL
  try {
    parsed = new URL(trimmed)
  } catch {
    return null
  }
  if (parsed.protocol !== 'http:' && parsed.protocol !== 'https:') return null
  return trimmed.replace(/\/+$/, '')
}

/** "owner/name" of a repository, or null when the value is not of that form. */
export function repositoryName(value: unknown): string | null {
  if (typeof value !== 'string') return null
  const trimmed = value.trim()
  return /^[\w.-]+\/[\w.-]+$/.test(trimmed) ? trimmed : null
}

function firstValue(
  name: string,
  candidates: unknown[],
  fallback: string,
  accept: (value: unknown) => string | null,
  expected: string,
): string {
  for (const candidate of candidates) {
    if (candidate === undefined || (typeof candidate === 'string' && candidate.trim() === '')) {
      continue
    }
    const value = accept(candidate)
    if (value !== null) return value
    console.warn(`[settings] Ignoring ${name} ${JSON.stringify(candidate)}: not ${expected}`)
  }
  return fallback
}

const ADDRESS = { accept: httpBaseUrl, expected: 'an http(s) address' }
const REPOSITORY = { accept: repositoryName, expected: 'an owner/name repository' }

function injectedRecord(injected: unknown): Record<string, unknown> {
  return typeof injected === 'object' && injected !== null
    ? (injected as Record<string, unknown>)
    : {}
}

/** Reads one setting: the host's injected value first, then the build's env, then the fallback. */
function settingReader<Build>(injected: unknown, build: Build) {
  const host = injectedRecord(injected)
  return (
    hostKey: keyof InjectedSettings,
    buildKey: keyof Build,
    fallback: string,
    { accept, expected } = ADDRESS,
  ): string => firstValue(hostKey, [host[hostKey], build[buildKey]], fallback, accept, expected)
}

/** The host's injected values first, then the build's env, then the built-in defaults. */
export function resolveServiceAddresses(injected: unknown, build: BuildSettings): ServiceAddresses {
  const setting = settingReader(injected, build)
  return {
    apiBaseUrl: setting('apiBaseUrl', 'VITE_API_BASE_URL', DEFAULT_API_BASE_URL),
    bibleApiBaseUrl: setting(
      'bibleApiBaseUrl',
      'VITE_BIBLE_API_BASE_URL',
      DEFAULT_BIBLE_API_BASE_URL,
    ),
  }
}

/** The host's injected values first, then the build's env, then the stand-in on loopback. */
export function resolveSongPackSource(
  injected: unknown,
  build: SongPackBuildSettings,
): SongPackSource {
  const setting = settingReader(injected, build)
  return {
    apiBaseUrl: setting(
      'songPackApiBaseUrl',
      'VITE_SONG_PACK_API_BASE_URL',
      DEFAULT_SONG_PACK_API_BASE_URL,
    ),
    rawBaseUrl: setting(
      'songPackRawBaseUrl',
      'VITE_SONG_PACK_RAW_BASE_URL',
      DEFAULT_SONG_PACK_RAW_BASE_URL,
    ),
    repository: setting(
      'songPackRepository',
      'VITE_SONG_PACK_REPOSITORY',
      DEFAULT_SONG_PACK_REPOSITORY,
      REPOSITORY,
    ),
  }
}

const injectedSettings = typeof window === 'undefined' ? undefined : window.__KOVALIN_SETTINGS__

const addresses = resolveServiceAddresses(injectedSettings, import.meta.env)

/** Base address of the account service; REST paths under "/api/", the hub under "/hubs/". */
export const apiBaseUrl: string = addresses.apiBaseUrl

/** Base address of the Bible passage web service. */
export const bibleApiBaseUrl: string = addresses.bibleApiBaseUrl

/** The song-pack repository and its hosts. */
export const songPackSource: SongPackSource = resolveSongPackSource(
  injectedSettings,
  import.meta.env,
)

const rolledBackTo = injectedRecord(injectedSettings).updateRolledBackTo

/** The version Kovalin went back to after an update could not start at this launch, or null. */
export const updateRolledBackTo: string | null =
  typeof rolledBackTo === 'string' && rolledBackTo !== '' ? rolledBackTo : null
