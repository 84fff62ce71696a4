#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

#include "app/app_state.hpp"

namespace kovalin::app {

struct StartupServices {
    std::function<std::expected<std::filesystem::path, std::string>()> resolve_data_dir;
    std::ostream& warnings;  // standard error in the app
};

// Registers the updater (or warns), creates the data directory, opens the database with its
// schema and stores the handle in `state`. The error text is the hook's failure message.
[[nodiscard]] std::expected<void, std::string> run_startup_hook(AppState& state, const StartupServices& services);

[[nodiscard]] std::string setup_failure_message(const std::string& hook_error);

}  // namespace kovalin::app
