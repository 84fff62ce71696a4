#pragma once

#include <string>

#include "commands/command_table.hpp"

namespace kovalin::commands {

// What the update commands are built with; the app passes its compiled values.
struct UpdateSettings {
    std::string public_key;  // base64 verification key; blank means updates are not configured
    std::string current_version;
};

// check_app_update, install_app_update.
void register_update_commands(CommandTable& table, const UpdateSettings& settings);

}  // namespace kovalin::commands
