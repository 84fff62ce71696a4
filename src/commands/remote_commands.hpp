#pragma once

#include <string_view>

#include "commands/command_table.hpp"

namespace kovalin::commands {

// The remote-control settings (get_remote_control, set_remote_control), the paired devices
// (list_remote_devices, forget_remote_device, forget_all_remote_devices), the API keys
// (create_remote_api_key, list_remote_api_keys, revoke_remote_api_key), and the main window's side
// of the server (publish_remote_status, answer_remote_command). Only the window labelled
// `main_window_label` may call them.
void register_remote_commands(CommandTable& table, std::string_view main_window_label);

}  // namespace kovalin::commands
