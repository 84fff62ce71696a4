#pragma once

#include "commands/command_table.hpp"

namespace kovalin::commands {

// save_local_note, load_local_note, list_local_notes, delete_local_note.
void register_note_commands(CommandTable& table);

}  // namespace kovalin::commands
