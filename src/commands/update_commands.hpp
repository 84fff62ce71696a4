#pragma once

#include <filesystem>
#include <string>

#include "commands/command_table.hpp"
#include "update/transport.hpp"

namespace kovalin::commands {

// What the update commands are built with; the app passes its compiled values.
struct UpdateSettings {
    std::string public_key;  // base64 of a minisign public-key file; blank means updates are not configured
    std::string current_version;
    std::string endpoint;  // https URL of latest.json
    update::TransportOptions transport;
    std::filesystem::path executable;  // the real path recorded at start-up; the install replaces it
    bool package_managed = false;      // installed by a package: its updates come from the package manager
};

// check_app_update, install_app_update. Both run on a worker thread and answer on the loop thread;
// a successful install sends Finished and asks the shell to restart instead of answering.
void register_update_commands(CommandTable& table, const UpdateSettings& settings);

}  // namespace kovalin::commands
