// Service addresses, read once in one place. The desktop host may hand the page its own
// values before the UI boots (so an installed app can point at a church's server, and tests
// at a service on a free port); otherwise the build's Vite env applies, then the defaults.

const DEFAULT_API_BASE_URL = 'http://127.0.0.1:5757'
const DEFAULT_BIBLE_API_BASE_URL = 'http://127.0.0.1:5757/bible'

/** What the host may inject as `window.__KOVALIN_SETTINGS__`; only the keys it sets. */
export interface InjectedSettings {
  apiBaseUrl?: string
  bibleApiBaseUrl?: string
}

declare global {
  interface Window {
    __KOVALIN_SETTINGS__?: InjectedSettings
  }
}

export type BuildSettings = Pick<ImportMetaEnv, 'VITE_API_BASE_URL' | 'VITE_BIBLE_API_BASE_URL'>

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

function firstAddress(name: string, candidates: unknown[], fallback: string): string {
  for (const candidate of candidates) {
    if (candidate === undefined || (typeof candidate === 'string' && candidate.trim() === '')) {
      continue
    }
    const address = httpBaseUrl(candidate)
    if (address !== null) return address
    console.warn(`[settings] Ignoring ${name} ${JSON.stringify(candidate)}: not an http(s) address`)
  }
  return fallback
}

function injectedRecord(injected: unknown): Record<string, unknown> {
  return typeof injected === 'object' && injected !== null
    ? (injected as Record<string, unknown>)
    : {}
}

/** The host's injected values first, then the build's env, then the built-in defaults. */
export function resolveServiceAddresses(injected: unknown, build: BuildSettings): ServiceAddresses {
  const host = injectedRecord(injected)
  return {
    apiBaseUrl: firstAddress(
      'apiBaseUrl',
      [host.apiBaseUrl, build.VITE_API_BASE_URL],
      DEFAULT_API_BASE_URL,
    ),
    bibleApiBaseUrl: firstAddress(
      'bibleApiBaseUrl',
      [host.bibleApiBaseUrl, build.VITE_BIBLE_API_BASE_URL],
      DEFAULT_BIBLE_API_BASE_URL,
    ),
  }
}

const addresses = resolveServiceAddresses(
  typeof window === 'undefined' ? undefined : window.__KOVALIN_SETTINGS__,
  import.meta.env,
)

/** Base address of the account service; REST paths under "/api/", the hub under "/hubs/". */
export const apiBaseUrl: string = addresses.apiBaseUrl

/** Base address of the Bible passage web service. */
export const bibleApiBaseUrl: string = addresses.bibleApiBaseUrl
