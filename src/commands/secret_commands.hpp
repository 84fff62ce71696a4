#pragma once

#include "commands/command_table.hpp"

namespace kovalin::commands {

// read_secret, write_secret, delete_secret; only the refresh-token key is accepted.
void register_secret_commands(CommandTable& table);

}  // namespace kovalin::commands
