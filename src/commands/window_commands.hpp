#pragma once

#include "commands/command_table.hpp"

namespace kovalin::commands {

// start_window_drag: lets the page move its own window (custom title bar regions).
void register_window_commands(CommandTable& table);

}  // namespace kovalin::commands
