// Addresses the UI is configured with at build time (Vite env), read in one place.

const DEFAULT_API_BASE_URL = 'http://127.0.0.1:5757'
const DEFAULT_BIBLE_API_BASE_URL = 'http://127.0.0.1:5757/bible'

function baseUrlSetting(value: string | undefined, fallback: string): string {
  const trimmed = value?.trim()
  return (trimmed ? trimmed : fallback).replace(/\/+$/, '')
}

/** Base address of the account service; REST paths under "/api/", the hub under "/hubs/". */
export const apiBaseUrl: string = baseUrlSetting(
  import.meta.env.VITE_API_BASE_URL,
  DEFAULT_API_BASE_URL,
)

/** Base address of the Bible passage web service. */
export const bibleApiBaseUrl: string = baseUrlSetting(
  import.meta.env.VITE_BIBLE_API_BASE_URL,
  DEFAULT_BIBLE_API_BASE_URL,
)
