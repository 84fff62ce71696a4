#pragma once
// Everything fixed before the event loop starts: configuration, the embedded UI and the command
// table. Built once on the start-up thread, then read-only.

#include <span>
#include <string>

#include "app/runtime_settings.hpp"
#include "commands/command_table.hpp"
#include "shell/assets.hpp"

namespace kovalin::app {

struct AppContext {
    std::string content_security_policy;
    std::string settings_script;  // runs in every page before the UI boots
    std::span<const shell::EmbeddedAsset> assets;
    commands::CommandTable commands;
};

[[nodiscard]] AppContext create_app_context(std::span<const shell::EmbeddedAsset> assets,
                                            const RuntimeSettings& settings);

}  // namespace kovalin::app
