#pragma once

#include "app/app_state.hpp"
#include "commands/command_table.hpp"

namespace kovalin::app {

// Every command the page may invoke.
[[nodiscard]] commands::CommandTable build_command_table();

// The shell's command handler: runs each call against `table` with `state`, on the loop thread.
[[nodiscard]] shell::CommandHandler make_command_handler(const commands::CommandTable& table, AppState& state);

}  // namespace kovalin::app
