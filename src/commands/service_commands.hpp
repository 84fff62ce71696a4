#pragma once

#include "commands/command_table.hpp"

namespace kovalin::commands {

// list_services, load_service, save_service, delete_service, duplicate_service: running orders kept
// in the local database. An item's `content` is the UI's JSON object, stored and returned as given.
// export_service_file: writes a service file the page made to a place the user chooses; answers
// the path, or null when the user cancels.
void register_service_commands(CommandTable& table);

}  // namespace kovalin::commands
