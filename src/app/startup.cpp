/*
 * Runs the start-up hook in a fixed order: warn about an unusable updater key, resolve and create
 * the data directory, finish any pending backup restore, then open the database and store its
 * handle in the app state. Every failure after the updater check ends the hook, and its message
 * names the failed step.
 */
#include "app/startup.hpp"

#include <cstdlib>
#include <ostream>
#include <system_error>

#include "app/update_settings.hpp"
#include "backup/restore.hpp"
#include "db/schema.hpp"

namespace kovalin::app {

namespace {

std::expected<void, std::string> create_data_dir(const std::filesystem::path& directory) {
    std::error_code error;
    // create_directories also succeeds when the directory already exists, so later launches pass
    // this step.
    std::filesystem::create_directories(directory, error);
    if (error) return std::unexpected("Failed to create app data directory: " + error.message());
    return {};
}

}  // namespace

std::expected<void, std::string> run_startup_hook(AppState& state, const StartupServices& services) {
    // An unusable updater key never stops start-up; only the steps after it can fail the hook.
    if (auto updater = check_updater_key([](const char* name) { return std::getenv(name); }); !updater)
        services.warnings << "Warning: updater plugin not available (no pubkey configured): " << updater.error()
                          << '\n';

    auto directory = services.resolve_data_dir();
    if (!directory) return std::unexpected("Failed to get app data directory: " + directory.error());
    if (auto created = create_data_dir(*directory); !created) return created;
    // A restore made certain before the last restart switches in before anything reads the data.
    if (auto restored = backup::apply_pending_restore(*directory, db::database_file_name); !restored)
        return std::unexpected("Failed to finish restoring a backup: " + restored.error());

    auto connection = db::open_local_database(*directory / db::database_file_name);
    if (!connection) return std::unexpected(connection.error());
    // The handle is stored only after every step succeeded, so a failing hook leaves `state`
    // untouched.
    state.database = std::make_unique<db::DatabaseHandle>(std::move(*connection));
    return {};
}

std::string setup_failure_message(const std::string& hook_error) {
    return "Failed to setup app: error encountered during setup hook: " + hook_error;
}

}  // namespace kovalin::app
