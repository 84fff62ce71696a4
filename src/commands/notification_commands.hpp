#pragma once

#include "commands/command_table.hpp"

namespace kovalin::commands {

// show_notification {id, title, body}: a desktop notification; a click on it reaches the main
// window as notification_clicked_event.
void register_notification_commands(CommandTable& table);

}  // namespace kovalin::commands
