import type { Channel } from './channel'
import type { LiveStatus } from '@/utils/liveStatus'

/** A verse as the native Bible commands answer it. */
export interface NativeVerse {
  book: string
  bookShort: string
  chapter: number
  verse: number
  text: string
  translation: string
}

export interface NativeBook {
  longName: string
  shortName: string
  chapters: number
  testament: 'OT' | 'NT'
}

export interface UpdateCheck {
  hasUpdate: boolean
  currentVersion: string
  availableVersion: string | null
}

export interface UpdateInstallResult {
  /** packageManager: a packaged install, which its package manager updates. */
  status: 'notConfigured' | 'packageManager' | 'upToDate'
  currentVersion: string
  version: string | null
}

export type UpdateInstallEvent =
  | { event: 'Started'; data: { contentLength: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Installing' }
  | { event: 'Finished' }

/** A monitor as the host lists it, in the system's monitor order (sizes in physical pixels). */
export interface MonitorRecord {
  /** The system's name, or "Display N" (1-based position) when it gives only a placeholder. */
  name: string
  width: number
  height: number
  scaleFactor: number
  isPrimary: boolean
}

export type ServiceItemKind = 'scripture' | 'song' | 'deck' | 'text' | 'blank'

/**
 * One item of a service's running order. `id` is unique within its service (a duplicated service
 * keeps its items' ids). `content` is the UI's own record: the host stores and returns it as given.
 */
export interface StoredServiceItem {
  id: string
  kind: ServiceItemKind
  title: string
  content: Record<string, unknown>
}

/** Times are UTC ISO 8601 with milliseconds, e.g. "2026-12-13T09:30:00.000Z". */
export interface ServiceSummary {
  id: string
  name: string
  createdAt: string
  updatedAt: string
  itemCount: number
}

export interface StoredService {
  id: string
  name: string
  createdAt: string
  updatedAt: string
  /** In running order. */
  items: StoredServiceItem[]
}

export interface ServiceDraft {
  id: string
  name: string
  items: StoredServiceItem[]
}

/** What a backup holds, as its manifest tells (format in docs/backup-format.md). */
export interface BackupSummary {
  formatVersion: number
  appVersion: string
  /** UTC ISO 8601. */
  createdAt: string
  counts: Partial<Record<BackupCountKind, number>>
}
export type BackupCountKind = 'decks' | 'songs' | 'services' | 'notes' | 'highlights' | 'pictures'
export type BackupEvent = { event: 'Progress'; data: { done: number } } | { event: 'Restarting' }

export interface DataUsage {
  databaseBytes: number
  mediaBytes: number
  mediaFiles: number
}

/** The only key the native secret commands accept. */
export const REFRESH_TOKEN_SECRET_KEY = 'kovalin:rt'

export type NoArgs = Record<string, never>

/** A picture in the media store: its content hash and the app address pages load it from. */
export interface StoredMedia {
  hash: string
  address: string
}

/** The local network server for phones and show-control software, as the host runs it. */
export interface RemoteControlState {
  enabled: boolean
  port: number
  /** Where phones on the network reach it, e.g. "http://192.168.1.20:51837/". */
  addresses: string[]
  /** Six digits; a new one replaces it at `codeExpiresAt` (UTC ISO 8601). */
  pairingCode: string
  codeExpiresAt: string
  listening: boolean
  /** Why the server is not listening although it is on (a port in use), or null. */
  error: string | null
}

/** Times are UTC ISO 8601. */
export interface RemoteDevice {
  id: string
  name: string
  pairedAt: string
  lastSeenAt: string
}

export interface RemoteApiKey {
  id: string
  name: string
  createdAt: string
  lastUsedAt: string | null
}

/** How the page answers a remote action it was handed with `kovalin:remote-command`. */
export interface RemoteCommandAnswer {
  requestId: string
  ok: boolean
  error?: string
}

/**
 * A song of the user's library: the UI's record, which the host stores and returns as given. The
 * host reads only these two fields; every other field of the record travels with them.
 */
export interface StoredSong {
  id: string
  title: string
}

/** A chosen song file: its bytes base64-encoded, or why they were not read (over 1 MB, or not at all). */
export interface NativeSongFile {
  /** The file's name, or its path inside the chosen folder. */
  path: string
  size: number
  bytes?: string
  error?: 'too-large' | 'unreadable'
}

/**
 * Every native command with its argument record and its result.
 * `invoke` is typed from this map, so a misspelt command or key fails to compile.
 * The keys are exactly the names the host registers, listed in commandNames.json.
 */
export interface NativeCommands {
  search_verses: { args: { query: string; translation: string }; result: NativeVerse[] }
  get_chapter: {
    args: { book: string; chapter: number; translation: string }
    result: NativeVerse[]
  }
  get_book_list: { args: NoArgs; result: NativeBook[] }
  get_verse: {
    args: { book: string; chapter: number; verse: number; translation: string }
    result: NativeVerse | null
  }
  save_local_note: { args: { id: string; content: string }; result: null }
  load_local_note: { args: { id: string }; result: string | null }
  list_local_notes: { args: NoArgs; result: string[] }
  delete_local_note: { args: { id: string }; result: null }
  read_secret: { args: { key: typeof REFRESH_TOKEN_SECRET_KEY }; result: string | null }
  write_secret: { args: { key: typeof REFRESH_TOKEN_SECRET_KEY; value: string }; result: null }
  delete_secret: { args: { key: typeof REFRESH_TOKEN_SECRET_KEY }; result: null }
  check_app_update: { args: NoArgs; result: UpdateCheck }
  install_app_update: {
    args: { onEvent: Channel<UpdateInstallEvent> }
    result: UpdateInstallResult
  }
  start_window_drag: { args: NoArgs; result: null }
  /** A desktop notification; a click on it reaches the main window as "kovalin:notification-clicked". */
  show_notification: { args: { id: string; title: string; body: string }; result: null }
  get_display_monitors: { args: NoArgs; result: MonitorRecord[] }
  /** Only "/#/presenter-display" is accepted; `monitorIndex` out of range means the first monitor. */
  open_presenter_window: { args: { url: string; monitorIndex?: number | null }; result: null }
  close_presenter_window: { args: NoArgs; result: null }
  /** The stage display, on its own monitor like the audience's display; both may be open. */
  open_stage_window: { args: { monitorIndex?: number | null }; result: null }
  close_stage_window: { args: NoArgs; result: null }
  /** PNG, JPEG, GIF or WebP only. */
  store_media: { args: { dataUrl: string }; result: StoredMedia }
  /** Removes every stored picture whose hash is not listed. */
  remove_unreferenced_media: { args: { referenced: string[] }; result: { removed: number } }
  /** A place the user chose in the system's file dialog, or null when cancelled. */
  choose_backup_file: { args: { mode: 'save' | 'open' }; result: string | null }
  create_backup: {
    args: {
      path: string
      records: Record<string, string>
      counts: Partial<Record<BackupCountKind, number>>
      onEvent: Channel<BackupEvent>
    }
    result: { path: string; bytes: number }
  }
  /** Reads and checks every entry; refuses damaged files and newer formats. */
  inspect_backup: { args: { path: string }; result: BackupSummary }
  /** Stages the backup, then the app restarts into it. */
  restore_backup: { args: { path: string; onEvent: Channel<BackupEvent> }; result: BackupSummary }
  /** The local-storage records of a restore the page has not applied yet, or null. */
  take_restored_records: { args: NoArgs; result: Record<string, string> | null }
  forget_restored_records: { args: NoArgs; result: null }
  get_data_usage: { args: NoArgs; result: DataUsage }
  /** Main window only. */
  set_fullscreen: { args: { fullscreen: boolean }; result: null }
  /** Most recently saved first. */
  list_services: { args: NoArgs; result: ServiceSummary[] }
  load_service: { args: { id: string }; result: StoredService | null }
  /**
   * Creates the service or replaces its name and all its items at once. Refused with a text: a blank
   * name, an item of unknown kind, an item id used twice, content that is not an object.
   */
  save_service: { args: { service: ServiceDraft }; result: { updatedAt: string } }
  delete_service: { args: { id: string }; result: null }
  /** Copies every item under `newId` and `name`; refused when `newId` is taken or `id` is unknown. */
  duplicate_service: { args: { id: string; newId: string; name: string }; result: StoredService }
  /** Asks where to save; answers the path chosen, or null when the user cancelled. */
  export_service_file: { args: { fileName: string; content: string }; result: string | null }
  /** By title. */
  list_songs: { args: NoArgs; result: StoredSong[] }
  /** Inserts or replaces each song by id, all or none: a bad entry refuses the call, naming it. */
  save_songs: { args: { songs: StoredSong[] }; result: { saved: number } }
  delete_song: { args: { id: string }; result: null }
  /** The host asks for files (or a folder, read through its subfolders) and reads them. */
  choose_song_files: {
    args: { folder: boolean }
    result: { files: NativeSongFile[]; cancelled: boolean }
  }
  /** Writes the files into a folder, or one zip, the user picks; null when cancelled. */
  export_songs: {
    args: { files: { name: string; text: string }[]; asZip: boolean }
    result: { path: string } | null
  }
  get_remote_control: { args: NoArgs; result: RemoteControlState }
  /** Starts or stops the server and answers the state after it; a port in use is in `error`. */
  set_remote_control: { args: { enabled: boolean; port: number }; result: RemoteControlState }
  list_remote_devices: { args: NoArgs; result: RemoteDevice[] }
  forget_remote_device: { args: { id: string }; result: null }
  forget_all_remote_devices: { args: NoArgs; result: null }
  /** The key is in this answer only; the host keeps its hash. */
  create_remote_api_key: {
    args: { name: string }
    result: { id: string; name: string; key: string }
  }
  list_remote_api_keys: { args: NoArgs; result: RemoteApiKey[] }
  revoke_remote_api_key: { args: { id: string }; result: null }
  /** The live status the host hands to phones, stage pages and the control API. */
  publish_remote_status: { args: { status: LiveStatus }; result: null }
  answer_remote_command: { args: RemoteCommandAnswer; result: null }
}

export type CommandName = keyof NativeCommands
export type CommandArgs<C extends CommandName> = NativeCommands[C]['args']
export type CommandResult<C extends CommandName> = NativeCommands[C]['result']
