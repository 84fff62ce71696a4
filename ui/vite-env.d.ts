/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_API_BASE_URL?: string
  readonly VITE_BIBLE_API_BASE_URL?: string
  readonly VITE_SONG_PACK_API_BASE_URL?: string
  readonly VITE_SONG_PACK_RAW_BASE_URL?: string
  readonly VITE_SONG_PACK_REPOSITORY?: string
  readonly VITE_DESKTOP_DOWNLOADS_URL?: string
}

interface ImportMeta {
  readonly env: ImportMetaEnv
}
