#pragma once

#include "commands/command_table.hpp"

namespace kovalin::commands {

// list_services, load_service, save_service, delete_service, duplicate_service: running orders kept
// in the local database. An item's `content` is the UI's JSON object, stored and returned as given.
void register_service_commands(CommandTable& table);

}  // namespace kovalin::commands
