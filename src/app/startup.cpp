#include "app/startup.hpp"

#include <ostream>
#include <system_error>

#include "app/build_settings.hpp"
#include "db/schema.hpp"

namespace kovalin::app {

namespace {

// The update component arrives with its own commands; until a key is configured it is refused.
std::expected<void, std::string> register_updater() {
    if (std::string_view(build::updater_public_key).empty())
        return std::unexpected("the updater's public key is not configured in this build");
    return {};
}

std::expected<void, std::string> create_data_dir(const std::filesystem::path& directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) return std::unexpected("Failed to create app data directory: " + error.message());
    return {};
}

}  // namespace

std::expected<void, std::string> run_startup_hook(AppState& state, const StartupServices& services) {
    if (auto updater = register_updater(); !updater)
        services.warnings << "Warning: updater plugin not available (no pubkey configured): " << updater.error()
                          << '\n';

    auto directory = services.resolve_data_dir();
    if (!directory) return std::unexpected("Failed to get app data directory: " + directory.error());
    if (auto created = create_data_dir(*directory); !created) return created;

    auto connection = db::open_local_database(*directory / db::database_file_name);
    if (!connection) return std::unexpected(connection.error());
    state.database = std::make_unique<db::DatabaseHandle>(std::move(*connection));
    return {};
}

std::string setup_failure_message(const std::string& hook_error) {
    return "Failed to setup app: error encountered during setup hook: " + hook_error;
}

}  // namespace kovalin::app
