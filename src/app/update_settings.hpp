#pragma once
// Where the update commands' settings come from: the key and manifest endpoint compiled into the
// build, the running version, and the executable recorded at start-up.
//
// Builds configured with KOVALIN_UPDATER_TEST_HOOKS (only ever for the end-to-end tests) also read
// KOVALIN_TEST_UPDATER_PUBKEY, KOVALIN_TEST_UPDATER_ENDPOINT and KOVALIN_TEST_UPDATER_CA_BUNDLE,
// so a test can serve signed updates over https from loopback with throw-away keys and a
// throw-away CA. Other builds never look at these variables: they accept only the compiled key
// and https with the system's trust store.

#include <expected>
#include <optional>
#include <string>

#include "app/runtime_settings.hpp"
#include "commands/update_commands.hpp"

namespace kovalin::app {

inline constexpr const char* test_updater_pubkey_variable = "KOVALIN_TEST_UPDATER_PUBKEY";
inline constexpr const char* test_updater_endpoint_variable = "KOVALIN_TEST_UPDATER_ENDPOINT";
inline constexpr const char* test_updater_ca_bundle_variable = "KOVALIN_TEST_UPDATER_CA_BUNDLE";
inline constexpr const char* test_start_marker_variable = "KOVALIN_TEST_START_MARKER";

// Also removes staging files an interrupted install left beside the executable.
[[nodiscard]] commands::UpdateSettings read_update_settings(const EnvironmentLookup& lookup);

// What the start-up hook registers: fails with the reason the updater cannot be used.
[[nodiscard]] std::expected<void, std::string> check_updater_key(const EnvironmentLookup& lookup);

// Test-hook builds only: appends "<pid> <BLAKE2b hex of the running executable>" to the file named
// by KOVALIN_TEST_START_MARKER, so a test can tell which executable image started.
void write_test_start_marker(const EnvironmentLookup& lookup);

// The page script that tells the UI an update could not start and Kovalin went back to
// `version`: it sets `updateRolledBackTo` in the injected settings. Empty without a version.
[[nodiscard]] std::string rollback_notice_script(const std::optional<std::string>& version);

}  // namespace kovalin::app
