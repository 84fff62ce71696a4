#pragma once

#include "commands/command_table.hpp"

namespace kovalin::commands {

// list_songs, save_songs, delete_song: the user's song library in the local database. A song is the
// UI's JSON record, stored and returned as given; save_songs keeps a whole batch or none of it.
// choose_song_files: the user picks song files or a folder; their bytes are read on a worker thread
// and answered base64-encoded, so the page parses them without ever naming a path.
// export_songs: writes song files the page made into a folder or one zip file the user picks, on a
// worker thread; answers the path, or null when the user cancels.
void register_song_commands(CommandTable& table);

}  // namespace kovalin::commands
