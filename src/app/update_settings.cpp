/*
 * Builds the update commands' settings from compiled constants, the running version and the
 * executable recorded at start-up, and lets environment variables override them only in test-hook
 * builds. read_update_settings and check_updater_key both take the key through setting(), so the
 * check judges the same key the commands use.
 */
#include "app/update_settings.hpp"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "app/build_settings.hpp"
#include "app/config.hpp"
#include "shell/json.hpp"
#include "update/installer.hpp"
#include "update/minisign.hpp"

namespace kovalin::app {

namespace {

// The compiled value, or in test-hook builds the variable's value when it is set.
std::string setting(const EnvironmentLookup& lookup, const char* variable, const char* compiled) {
    // if constexpr removes the lookup from other builds, so no environment variable can change
    // their values.
    if constexpr (build::updater_test_hooks) {
        // A set but empty variable still replaces the compiled value; only an unset one keeps it.
        if (const char* value = lookup(variable); value != nullptr) return value;
    }
    return compiled;
}

std::string executable_digest_hex() {
    std::ifstream file("/proc/self/exe", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto digest = update::blake2b({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
    // sodium_bin2hex needs room for a terminating NUL: an n-byte digest takes 2n+1 bytes, and
    // pop_back drops the NUL, leaving 2n hex characters.
    std::string hex(2 * digest.size() + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    hex.pop_back();
    return hex;
}

}  // namespace

commands::UpdateSettings read_update_settings(const EnvironmentLookup& lookup) {
    commands::UpdateSettings settings{setting(lookup, test_updater_pubkey_variable, build::updater_public_key),
                                      std::string(version),
                                      setting(lookup, test_updater_endpoint_variable, build::updater_endpoint),
                                      {},
                                      {}};
    // The compiled default is empty, so only a non-empty test variable sets a CA bundle.
    if (const auto ca_bundle = setting(lookup, test_updater_ca_bundle_variable, ""); !ca_bundle.empty())
        settings.transport.ca_bundle = ca_bundle;
    // Without a recorded image the executable fields stay at their defaults and no staging cleanup
    // runs.
    if (const auto image = update::record_process_image()) {
        settings.executable = image->executable;
        settings.package_managed = update::is_package_managed(image->executable);
        update::remove_stale_staging(image->executable);
    }
    return settings;
}

std::expected<void, std::string> check_updater_key(const EnvironmentLookup& lookup) {
    const auto key = setting(lookup, test_updater_pubkey_variable, build::updater_public_key);
    // An empty or whitespace-only key is reported as unconfigured before any parsing is tried.
    if (key.find_first_not_of(" \t\r\n") == std::string::npos)
        return std::unexpected("the updater's public key is not configured in this build");
    if (auto parsed = update::parse_public_key(key); !parsed) return std::unexpected(parsed.error());
    return {};
}

void write_test_start_marker(const EnvironmentLookup& lookup) {
    if constexpr (build::updater_test_hooks) {
        if (const char* marker = lookup(test_start_marker_variable); marker != nullptr)
            std::ofstream(marker, std::ios::app) << ::getpid() << ' ' << executable_digest_hex() << '\n';
    }
}

std::string rollback_notice_script(const std::optional<std::string>& version) {
    if (!version) return "";
    // Dumping the version as JSON quotes and escapes it as a string literal, and replace mode
    // substitutes invalid UTF-8 instead of throwing.
    return "window.__KOVALIN_SETTINGS__.updateRolledBackTo = " +
           Json(*version).dump(-1, ' ', false, Json::error_handler_t::replace) + ";";
}

}  // namespace kovalin::app
