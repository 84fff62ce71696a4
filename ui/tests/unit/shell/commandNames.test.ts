import { describe, expect, it } from 'vitest'
import type { CommandName } from '@/shell/commands'
import commandNames from '@/shell/commandNames.json'

/**
 * The command map's keys, spelt out once more: the type checker refuses this record when a
 * key of the map is missing here or a name here is not in the map, so the test below
 * compares the map itself with the host's list.
 */
const declaredCommands: Record<CommandName, true> = {
  answer_remote_command: true,
  check_app_update: true,
  choose_backup_file: true,
  choose_song_files: true,
  close_presenter_window: true,
  close_stage_window: true,
  create_backup: true,
  create_remote_api_key: true,
  delete_local_note: true,
  delete_secret: true,
  delete_service: true,
  delete_song: true,
  duplicate_service: true,
  export_service_file: true,
  export_songs: true,
  forget_all_remote_devices: true,
  forget_remote_device: true,
  forget_restored_records: true,
  get_book_list: true,
  get_chapter: true,
  get_data_usage: true,
  get_display_monitors: true,
  get_remote_control: true,
  get_verse: true,
  inspect_backup: true,
  install_app_update: true,
  list_local_notes: true,
  list_remote_api_keys: true,
  list_remote_devices: true,
  list_services: true,
  list_songs: true,
  load_local_note: true,
  load_service: true,
  open_presenter_window: true,
  open_stage_window: true,
  publish_remote_status: true,
  read_secret: true,
  remove_unreferenced_media: true,
  restore_backup: true,
  revoke_remote_api_key: true,
  save_local_note: true,
  save_service: true,
  save_songs: true,
  search_verses: true,
  set_fullscreen: true,
  set_remote_control: true,
  show_notification: true,
  start_window_drag: true,
  store_media: true,
  take_restored_records: true,
  write_secret: true,
}

describe('native command names', () => {
  it('declares exactly the commands the host registers', () => {
    expect(Object.keys(declaredCommands).sort()).toEqual(commandNames)
  })

  it('reads a sorted list without repeats', () => {
    expect([...new Set(commandNames)].sort()).toEqual(commandNames)
  })
})
