#pragma once

#include <string>

#include "commands/command_table.hpp"

namespace kovalin::commands {

// create_backup, inspect_backup and restore_backup read or write whole files: they run on a worker
// thread, send progress through their channel and answer on the loop thread. A staged restore asks
// the shell to restart, which switches to the restored data before anything opens it.
// take_restored_records / forget_restored_records hand the restored local-storage records to the
// page at the start after a restore; get_data_usage sizes the database and the media store.
void register_backup_commands(CommandTable& table, std::string app_version);

}  // namespace kovalin::commands
