/*
 * Reads an optional listening-port override from the environment and uses it, with the main
 * window's label, to build the remote control over the open database and start it; each failure
 * here becomes a warning, never a start-up error.
 */
#include "app/remote_startup.hpp"

#include <charconv>
#include <limits>
#include <ostream>
#include <string_view>

#include "app/config.hpp"
#include "remote/remote_control.hpp"

namespace kovalin::app {

std::optional<std::uint16_t> remote_port_override(const EnvironmentLookup& lookup, std::ostream& warnings) {
    const char* value = lookup("KOVALIN_REMOTE_PORT");
    // Unset and empty both mean no override and stay silent; only malformed text warns.
    if (value == nullptr || *value == '\0') return std::nullopt;
    const std::string_view text(value);
    std::uint16_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // from_chars rejects values above 65535 as out of range, and the end check rejects trailing
    // text: "8080" gives 8080, while "8080x" and "70000" warn.
    if (error == std::errc() && end == text.data() + text.size()) return port;
    warnings << "Warning: KOVALIN_REMOTE_PORT is not a port number (0-65535), ignored: " << text << '\n';
    return std::nullopt;
}

void start_remote_control(AppState& state, shell::Shell& shell, std::span<const shell::EmbeddedAsset> assets,
                          const EnvironmentLookup& lookup, std::ostream& warnings) {
    remote::RemoteControlOptions options{
        .main_window_label = std::string(main_window_label),
        .port_override = remote_port_override(lookup, warnings),
    };
    // Dereferences state.database, so the start-up hook must already have stored the database
    // handle.
    state.remote = std::make_unique<remote::RemoteControl>(shell, *state.database, assets, std::move(options));
    if (auto started = state.remote->start_if_enabled(); !started)
        warnings << "Warning: remote control did not start: " << started.error() << '\n';
}

}  // namespace kovalin::app
